#include "resonance/resonance_curve.h"

#include "files/whole_file.h"

#include <QIODevice>

#include <array>
#include <charconv>
#include <string>
#include <utility>

namespace rlc {

namespace {

// The shortest digits that read back to the same double, as the samples' CSV writes them.
void AppendNumber(std::string& row, double value)
{
    std::array<char, 32> digits{};
    row.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
}

// A field in double quotes where it holds a comma, a quote or a line break.
void AppendText(std::string& row, const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        row += text;
        return;
    }
    row += '"';
    for (const char c : text) {
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

} // namespace

std::optional<ResonanceCurve> ComputeResonanceCurve(const WorkRunner& run, const ParameterTexts& texts,
                                                    const ResonanceRange& range, unsigned workers)
{
    std::optional<ResonanceCurve> curve;
    run([&](const ProgressCallback& progress) {
        const CircuitParameters parameters = ReadCircuitParameters(texts);
        static_cast<void>(ComputeTimeStep(parameters)); // f = 0 and N = 0 fault here, as in every command
        const std::vector<double> frequencies = range(ComputeResonance(parameters));
        curve = AnalyseCurve(RunResonanceSweep(parameters, frequencies, workers, progress));
    });
    return curve;
}

ResonanceCurve AnalyseCurve(ResonanceSweep sweep)
{
    ResonanceAnalysis analysis = AnalyseResonance(sweep);
    return {std::move(sweep), std::move(analysis)};
}

bool WriteResonanceCsv(const ResonanceSweep& sweep, QIODevice& device, QString& reason, CsvDialect dialect)
{
    std::string text = "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],errore\n";
    for (const SweepPoint& point : sweep.points) {
        AppendNumber(text, point.f);
        text += ',';
        if (point.simulated)
            AppendNumber(text, *point.simulated);
        text += ',';
        if (point.exact)
            AppendNumber(text, *point.exact);
        text += ',';
        AppendNumber(text, point.firstHarmonic);
        text += ',';
        if (const std::optional<PointFault>& fault = point.simulatedFault ? point.simulatedFault : point.exactFault)
            AppendText(text, fault->message);
        text += '\n';
    }
    if (dialect != CsvDialect::Plain)
        text = ToCsvDialect(text, dialect);
    if (device.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        reason = device.errorString();
        return false;
    }
    return true;
}

bool ExportResonanceCsv(const ResonanceSweep& sweep, QWidget* parent, const QByteArray& path, CsvDialect dialect)
{
    return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
               return WriteResonanceCsv(sweep, device, reason, dialect);
           }) == WriteOutcome::Written;
}

} // namespace rlc
