#include "resonance_batch.h"

#include "command_line.h"
#include "commands/commands.h"
#include "widgets/controls.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "resonance/resonance_figure.h"
#include "resonance/resonance_plot.h"
#include "resonance/resonance_run.h"
#include "analysis/resonance_sweep.h"
#include "resonance/resonance_window.h"
#include "standard_streams.h"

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
    PrintOut(Tr::tr("fris = %1 Hz\nf1 = %2\nf2 = %3\nQ misurato = %4\n")
                      .arg(Scientific(curve.sweep.resonance.fris, NumberFormat::Scientific4), EdgeText(a.f1, true),
                           EdgeText(a.f2, false), q));
}

} // namespace

int RunResonanceBatch(const CommandLine& commandLine)
{
    bool failed = false;
    const FaultReporter previous = SetFaultReporter([&failed](QWidget*, const QString& message) {
        PrintError(message + QLatin1Char('\n'));
        failed = true;
    });
    const unsigned workers = commandLine.threads > 0 ? commandLine.threads : DefaultWorkerCount();
    const std::optional<ResonanceCurve> curve = ComputeResonanceCurve(
        nullptr, commandLine.texts,
        [&](const ResonanceFigures& resonance) {
            return LogSpacedFrequencies(commandLine.from.value_or(resonance.fris / kResonanceRangeFactor),
                                        commandLine.to.value_or(resonance.fris * kResonanceRangeFactor),
                                        commandLine.points);
        },
        workers);
    if (curve) {
        PrintFigures(*curve);
        if (commandLine.csvFile)
            ExportResonanceCsv(curve->sweep, nullptr, TargetPath(*commandLine.csvFile));
        if (commandLine.pngFile || commandLine.svgFile || commandLine.pdfFile) {
            const ResonanceChart chart(*curve);
            if (commandLine.pngFile)
                SaveResonanceFigure(chart, nullptr, TargetPath(*commandLine.pngFile), FigureFormat::Png);
            if (commandLine.svgFile)
                SaveResonanceFigure(chart, nullptr, TargetPath(*commandLine.svgFile), FigureFormat::Svg);
            if (commandLine.pdfFile)
                SaveResonanceFigure(chart, nullptr, TargetPath(*commandLine.pdfFile), FigureFormat::Pdf);
        }
    }
    SetFaultReporter(previous);
    return failed ? kFailed : 0;
}

} // namespace rlc
