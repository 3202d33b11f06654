#include "resonance/resonance_curve.h"

#include "files/whole_file.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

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

ResonanceCurve AnalyseCurve(ResonanceSweep sweep)
{
    ResonanceAnalysis analysis = AnalyseResonance(sweep);
    return {std::move(sweep), std::move(analysis)};
}

bool WriteResonanceCsv(const ResonanceSweep& sweep, QIODevice& device, QString& reason)
{
    std::string text = "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore\n";
    // Every point in order of f, those simulated at the exact curve's maxima among them.
    std::vector<std::pair<const SweepPoint*, bool>> rows;
    for (const SweepPoint& point : sweep.points)
        rows.emplace_back(&point, false);
    for (const SweepPoint& point : sweep.addedPoints)
        rows.emplace_back(&point, true);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first->f < b.first->f; });
    for (const auto& [row, added] : rows) {
        const SweepPoint& point = *row;
        AppendNumber(text, point.f);
        text += ',';
        if (point.simulated)
            AppendNumber(text, *point.simulated);
        text += ',';
        if (point.exact)
            AppendNumber(text, *point.exact);
        text += ',';
        AppendNumber(text, point.firstHarmonic);
        // 1 for a point added at a maximum of the exact curve, 0 for one of the points asked for.
        text += added ? ",1," : ",0,";
        if (const std::optional<PointFault>& fault = point.simulatedFault ? point.simulatedFault : point.exactFault)
            AppendText(text, fault->message);
        text += '\n';
    }
    if (device.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        reason = device.errorString();
        return false;
    }
    return true;
}

bool ExportResonanceCsv(const ResonanceSweep& sweep, QWidget* parent, const QByteArray& path)
{
    return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
               return WriteResonanceCsv(sweep, device, reason);
           }) == WriteOutcome::Written;
}

} // namespace rlc
