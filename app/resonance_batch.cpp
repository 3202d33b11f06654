#include "resonance_batch.h"

#include "command_line.h"
#include "commands.h"
#include "controls.h"
#include "fault.h"
#include "number_text.h"
#include "resonance_figure.h"
#include "resonance_plot.h"
#include "resonance_sweep.h"
#include "resonance_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <cstdio>
#include <optional>
#include <vector>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::CommandLine)
};

constexpr int kFailed = 1;

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

QString Scientific(double value, NumberFormat format) { return QString::fromStdString(FormatNumber(value, format)); }

// "1.4022E+02 Hz", or why the edge has no value.
QString EdgeText(const BandEdge& edge, bool below)
{
    if (edge.f)
        return Scientific(*edge.f, NumberFormat::Scientific4) + QStringLiteral(" Hz");
    if (edge.beyondRange)
        return below ? Tr::tr("sotto l'intervallo") : Tr::tr("sopra l'intervallo");
    return Tr::tr("non determinata");
}

void PrintFigures(const ResonanceCurve& curve)
{
    const ResonanceAnalysis& a = curve.analysis;
    const QString q = a.measuredQ ? Scientific(*a.measuredQ, NumberFormat::Scientific2) : Tr::tr("non determinato");
    Print(stdout, Tr::tr("fris = %1 Hz\nf1 = %2\nf2 = %3\nQ misurato = %4\n")
                      .arg(Scientific(curve.sweep.resonance.fris, NumberFormat::Scientific4), EdgeText(a.f1, true),
                           EdgeText(a.f2, false), q));
    std::fflush(stdout);
}

// Writes the curve's CSV to `fileName`, or to standard output for "-".
bool WriteCsv(const ResonanceSweep& sweep, const QString& fileName)
{
    if (fileName != QLatin1String("-"))
        return ExportResonanceCsv(sweep, nullptr, fileName);
    QFile out;
    QString reason;
    if (!out.open(stdout, QIODevice::WriteOnly) || !WriteResonanceCsv(sweep, out, reason) || !out.flush()) {
        ReportMessage(nullptr, Tr::tr("Impossibile scrivere i punti sullo standard output: %1.")
                                   .arg(reason.isEmpty() ? out.errorString() : reason));
        return false;
    }
    return true;
}

} // namespace

int RunResonanceBatch(const CommandLine& commandLine)
{
    bool failed = false;
    const FaultReporter previous = SetFaultReporter([&failed](QWidget*, const QString& message) {
        Print(stderr, message + QLatin1Char('\n'));
        failed = true;
    });
    std::optional<ResonanceCurve> curve;
    RunWithProgress(nullptr, [&](const ProgressCallback& progress) {
        const CircuitParameters parameters = ReadCircuitParameters(commandLine.texts);
        static_cast<void>(ComputeTimeStep(parameters)); // f = 0 and N = 0 fault here, as in every command
        const double fris = ComputeResonance(parameters).fris;
        const std::vector<double> frequencies =
            LogSpacedFrequencies(commandLine.from.value_or(fris / kResonanceRangeFactor),
                                 commandLine.to.value_or(fris * kResonanceRangeFactor), commandLine.points);
        const unsigned workers = commandLine.threads > 0 ? commandLine.threads : DefaultWorkerCount();
        curve = AnalyseCurve(RunResonanceSweep(parameters, frequencies, workers, progress));
    });
    if (curve) {
        PrintFigures(*curve);
        if (!commandLine.csvFile.isEmpty())
            WriteCsv(curve->sweep, commandLine.csvFile);
        if (!commandLine.pngFile.isEmpty() || !commandLine.svgFile.isEmpty()) {
            const ResonanceChart chart(*curve);
            if (!commandLine.pngFile.isEmpty())
                SaveResonanceFigure(chart, nullptr, commandLine.pngFile, FigureFormat::Png);
            if (!commandLine.svgFile.isEmpty())
                SaveResonanceFigure(chart, nullptr, commandLine.svgFile, FigureFormat::Svg);
        }
    }
    SetFaultReporter(previous);
    return failed ? kFailed : 0;
}

} // namespace rlc
