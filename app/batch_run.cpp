#include "batch_run.h"

#include "command_line.h"
#include "commands/commands.h"
#include "widgets/controls.h"
#include "plot/drawn_graph.h"
#include "plot/exact_overlay.h"
#include "simulation/exact_solution.h"
#include "core/fault.h"
#include "plot/figure.h"
#include "core/number_text.h"
#include "plot/graph_drawing.h"
#include "plot/graph_samples.h"
#include "simulation/period_log.h"
#include "plot/plot_area.h"
#include "export/plot_export.h"
#include "resonance_batch.h"
#include "spectrum_batch.h"
#include "simulation/simulation_state.h"
#include "standard_streams.h"
#include "text_commands.h"
#include "plot/view_drawing.h"
#include "export/view_figure.h"
#include "files/whole_file.h"
#include "fit_batch.h"
#include "plot/measured_overlay.h"

#include <QFile>

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <utility>

namespace rlc {

namespace {

// The figure's format and the file it goes to.
std::pair<FigureFormat, QByteArray> FigureTarget(const CommandLine& commandLine)
{
    if (commandLine.pngFile)
        return {FigureFormat::Png, *commandLine.pngFile};
    if (commandLine.pdfFile)
        return {FigureFormat::Pdf, *commandLine.pdfFile};
    return {FigureFormat::Svg, *commandLine.svgFile};
}

// Draws the graph asked for into a plot area of the plot window's size, with no window around it, and saves it.
// `failed` is the flag the fault reporter sets while the graph runs; a steady state already computed is drawn from
// `state` as it is.
// The plot area of the window's height whose figure is `width` pixels wide, the graph drawn at that width; the
// window's own without one.
QSize AreaSize(std::optional<int> width)
{
    const QSize design = Twips(kPlotAreaTwips);
    if (!width)
        return design;
    // The figure is its plot with margins and the current's numbers beside it: what the plot's own size leaves.
    const auto figureWidth = [](const PlotArea& area) {
        const QRect plot = FigurePlotRect(area);
        return plot.left() + plot.width() + plot.top(); // the margin on the right is the one on top
    };
    const PlotArea probe(design);
    QSize size(std::max(design.width() + *width - figureWidth(probe), 1), design.height());
    const PlotArea sized(size);
    size.rwidth() += *width - figureWidth(sized);
    return size;
}

void DrawAndSave(SimulationState& state, const CommandLine& commandLine, bool computed, const bool& failed,
                 const std::optional<MeasuredWaveform>& measured)
{
    const auto [format, path] = FigureTarget(commandLine);
    const bool transient = *commandLine.graph == CommandLine::Graph::Transient;
    // The common scale draws the periods again from their starts, which the drawing then keeps.
    const bool commonScale = transient && commandLine.commonScale;
    PlotView view;
    view.traces[static_cast<std::size_t>(SampleColumn::vC)] = commandLine.traces.vC;
    view.traces[static_cast<std::size_t>(SampleColumn::vL)] = commandLine.traces.vL;
    view.traces[static_cast<std::size_t>(SampleColumn::e)] = commandLine.traces.e;
    // With extra traces, the figure is the window's with those traces on, one scale included.
    const bool windowView = view.AnyTrace();
    view.commonScale = windowView && commonScale;
    const QSize size = AreaSize(commandLine.width);
    PlotArea area(size);
    GraphDrawing drawing(area, nullptr, format == FigureFormat::Png ? DrawingKeeps::PngFigure : DrawingKeeps::SvgFigure,
                         commonScale || windowView);
    if (transient)
        PlotWithTransient(drawing, state, commandLine.texts, nullptr);
    else if (computed)
        DrawComputedSteadyState(drawing, state, nullptr);
    else
        PlotSteadyState(drawing, state, commandLine.texts, nullptr);
    if (failed || InterruptRequested())
        return;
    FigureExtras extras;
    PlotArea common(size);
    PlotArea* shown = &area;
    const DrawnGraph& drawn = drawing.drawn();
    if (!drawn.slotPeaks.empty()) {
        if (const QString unstable = UnstableStepNote(drawn.description); !unstable.isEmpty())
            PrintError(unstable + QLatin1Char('\n'));
        if (measured)
            area.SetMeasuredPoints(MeasuredWaveformPoints(drawn, area.plotGeometry(), *measured),
                                   MeasuredWaveformLegend(measured->shift));
        if (windowView) {
            if (commandLine.exact)
                area.SetOverlay(ExactPolylines(drawn, area.plotGeometry()));
            GraphSamples samples(drawn);
            area.SetView(view, BuildDecoration(drawn, samples, view, area.plotGeometry(), commandLine.exact));
            const FigureExtras viewExtras = ViewFigureExtras(area, drawn);
            SaveFigureFile(area, drawn, nullptr, path, format, &viewExtras);
            return;
        }
        if (commonScale) {
            try {
                extras.commonPeak = DrawOnCommonScale(drawn, common);
            } catch (const Fault& fault) {
                ReportFault(nullptr, fault);
                return;
            }
            if (extras.commonPeak)
                shown = &common;
        }
        if (commandLine.exact) {
            // The exact current of each period on the scale its red trace is drawn on.
            DrawnGraph scaled = drawn;
            if (extras.commonPeak)
                std::fill(scaled.slotPeaks.begin(), scaled.slotPeaks.end(), *extras.commonPeak);
            shown->SetOverlay(ExactPolylines(scaled, shown->plotGeometry()));
        }
    }
    SaveFigureFile(*shown, drawn, nullptr, path, format, &extras);
}

// --misure's waveform aligned with the fields' circuit by a fit of the shift alone; nothing, with the exit status in
// `status`, where the file cannot be read (2) or the shift cannot be found (1).
std::optional<MeasuredWaveform> AlignedWaveform(const CommandLine& commandLine, int& status)
{
    QString why;
    const std::optional<MeasurementTable> table = ReadMeasurementsFile(commandLine, why);
    if (table && table->columns.kind != MeasurementKind::Waveform)
        why = QFile::decodeName(*commandLine.measurementsFile) +
              QCoreApplication::translate("rlc::CommandLine",
                                          ": --grafico regime disegna una forma d'onda (t e valore), non una tabella "
                                          "di risonanza");
    if (!why.isEmpty()) {
        PrintError(QStringLiteral("rlc_circuit: ") + why + QLatin1Char('\n'));
        status = 2;
        return std::nullopt;
    }
    FitSetup setup;
    try {
        setup.circuit = ReadCircuitParameters(commandLine.texts);
    } catch (const Fault&) {
        return MeasuredWaveform{}; // the graph's run tells the fields' fault, and draws nothing
    }
    setup.free = {};
    setup.measuringResistor = commandLine.measuringResistor.value_or(setup.circuit.R);
    const FitMeasurements measurements = MeasurementsForFit(*table);
    try {
        const FitResult result = FitCircuit(measurements, setup);
        MeasuredWaveform waveform;
        waveform.t = measurements.x;
        for (const PeakCurrent& current : AsPeakCurrents(measurements, setup))
            waveform.i.push_back(current.i);
        waveform.shift = result.shift ? result.shift->value : 0.0;
        return waveform;
    } catch (const FitError& error) {
        PrintError(QCoreApplication::translate("rlc::CommandLine", "rlc_circuit: le misure non si allineano: %1\n")
                       .arg(QString::fromUtf8(error.what())));
        status = 1;
        return std::nullopt;
    }
}

} // namespace

int RunBatch(const CommandLine& commandLine)
{
    if (commandLine.resonance)
        return RunResonanceBatch(commandLine);
    if (commandLine.spectrum)
        return RunSpectrumBatch(commandLine);
    std::optional<MeasuredWaveform> measured;
    if (commandLine.measurementsFile) {
        int status = 0;
        measured = AlignedWaveform(commandLine, status);
        if (!measured)
            return status;
    }
    return RunComputeLine(commandLine, [&](SimulationState& state, bool computed, const bool& failed) {
        DrawAndSave(state, commandLine, computed, failed, measured);
    });
}

} // namespace rlc
