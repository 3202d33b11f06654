#include "resonance_batch.h"

#include "command_line.h"
#include "fit_batch.h"
#include "core/fault.h"
#include "resonance/resonance_figure.h"
#include "resonance/resonance_plot.h"
#include "standard_streams.h"
#include "text_commands.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>
#include <vector>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::CommandLine)
};

constexpr int kUnreadable = 2;

// The peaks of --misure's file as the curve draws them, or the reason the file cannot be drawn.
std::optional<std::vector<MeasuredPeak>> MeasuredPeaks(const CommandLine& commandLine, QString& why)
{
    std::vector<MeasuredPeak> peaks;
    if (!commandLine.measurementsFile)
        return peaks;
    const std::optional<MeasurementTable> table = ReadMeasurementsFile(commandLine, why);
    if (!table)
        return std::nullopt;
    if (table->columns.kind != MeasurementKind::Resonance) {
        why = QFile::decodeName(*commandLine.measurementsFile) +
              Tr::tr(": --risonanza disegna una tabella di risonanza (f e picco), non una forma d'onda");
        return std::nullopt;
    }
    FitSetup setup;
    try {
        setup.measuringResistor = commandLine.measuringResistor.value_or(ReadCircuitParameters(commandLine.texts).R);
    } catch (const Fault&) {
        // The fields' fault is told by the run, as without measurements, and no figure is drawn.
    }
    const FitMeasurements measurements = MeasurementsForFit(*table);
    const std::vector<PeakCurrent> currents = AsPeakCurrents(measurements, setup);
    for (std::size_t k = 0; k < currents.size(); ++k)
        peaks.push_back({measurements.x[k], currents[k].i, currents[k].di, true});
    return peaks;
}

} // namespace

int RunResonanceBatch(const CommandLine& commandLine)
{
    // The file is read before anything is computed: one that cannot be read is a bad argument.
    QString why;
    const std::optional<std::vector<MeasuredPeak>> peaks = MeasuredPeaks(commandLine, why);
    if (!peaks) {
        PrintError(QStringLiteral("rlc_circuit: ") + why + QLatin1Char('\n'));
        return kUnreadable;
    }
    return RunResonanceLine(commandLine, *peaks, [&](const ResonanceCurve& curve) {
        if (!(commandLine.pngFile || commandLine.svgFile || commandLine.pdfFile))
            return;
        const ResonanceChart chart(curve);
        if (commandLine.pngFile && commandLine.width)
            SaveResonanceFigure(ResonanceChart(curve, ResonanceChartSizeFor(*commandLine.width)), nullptr,
                                *commandLine.pngFile, FigureFormat::Png);
        else if (commandLine.pngFile)
            SaveResonanceFigure(chart, nullptr, *commandLine.pngFile, FigureFormat::Png);
        if (commandLine.svgFile)
            SaveResonanceFigure(chart, nullptr, *commandLine.svgFile, FigureFormat::Svg);
        if (commandLine.pdfFile)
            SaveResonanceFigure(chart, nullptr, *commandLine.pdfFile, FigureFormat::Pdf);
    });
}

} // namespace rlc
