#include "resonance_batch.h"

#include "command_line.h"
#include "fit_batch.h"
#include "commands/commands.h"
#include "widgets/controls.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "resonance/resonance_figure.h"
#include "resonance/resonance_plot.h"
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
constexpr int kUnreadable = 2;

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
    // The measured peaks are read before anything is computed: a file that cannot be read is a bad argument.
    std::vector<MeasuredPeak> peaks;
    if (commandLine.measurementsFile) {
        QString why;
        const std::optional<MeasurementTable> table = ReadMeasurementsFile(commandLine, why);
        if (table && table->columns.kind != MeasurementKind::Resonance)
            why = QFile::decodeName(*commandLine.measurementsFile) +
                  Tr::tr(": --risonanza disegna una tabella di risonanza (f e picco), non una forma d'onda");
        if (!why.isEmpty()) {
            PrintError(QStringLiteral("rlc_circuit: ") + why + QLatin1Char('\n'));
            return kUnreadable;
        }
        FitSetup setup;
        try {
            setup.measuringResistor = commandLine.measuringResistor.value_or(ReadCircuitParameters(commandLine.texts).R);
        } catch (const Fault&) {
            // The fields' fault is told by the run below, as without measurements.
        }
        const FitMeasurements measurements = MeasurementsForFit(*table);
        const std::vector<PeakCurrent> currents = AsPeakCurrents(measurements, setup);
        for (std::size_t k = 0; k < currents.size(); ++k)
            peaks.push_back({measurements.x[k], currents[k].i, currents[k].di, true});
    }
    bool failed = false;
    const FaultReporter previous = SetFaultReporter([&failed](QWidget*, const QString& message) {
        PrintError(message + QLatin1Char('\n'));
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
        curve->measured = std::move(peaks);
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
