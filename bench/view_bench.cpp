// The plot's zoomed view of three traces at NP = 1e5, N = 1000, steady state (0) and transient (1): built with no lines
// kept (a zoom, a pan, a trace toggled: the transient's periods in view run again), built again for the same view (a
// cursor placed: the lines kept), painted, and repainted unchanged (its pixels kept); beside one slot drawn plainly,
// as a command draws it.

#include "commands/commands.h"
#include "widgets/controls.h"
#include "plot/graph_drawing.h"
#include "plot/graph_samples.h"
#include "plot/plot_area.h"
#include "ratio_reporter.h"
#include "simulation/simulation_state.h"
#include "plot/trace.h"
#include "plot/view_drawing.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

// A graph of NP = 1e5 periods of N = 1000 samples drawn into a plot area of the window's size, with its samples.
struct DrawnView {
    rlc::PlotArea area{rlc::Twips(rlc::kPlotAreaTwips)};
    rlc::GraphDrawing drawing{area};
    rlc::SimulationState state;
    std::unique_ptr<rlc::GraphSamples> samples;
    rlc::PlotView view;

    explicit DrawnView(bool transient)
    {
        rlc::ParameterTexts texts = rlc::DefaultTexts();
        texts.NP = "100000";
        if (transient)
            rlc::PlotWithTransient(drawing, state, texts, nullptr);
        else
            rlc::PlotSteadyState(drawing, state, texts, nullptr);
        samples = std::make_unique<rlc::GraphSamples>(drawing.drawn());
        for (const rlc::SampleColumn c : {rlc::SampleColumn::vC, rlc::SampleColumn::vL, rlc::SampleColumn::e})
            view.traces[static_cast<std::size_t>(c)] = true;
        // One press of "+" about the middle: half of the periods in view.
        view.window.left = 25.0;
        view.window.right = 75.0;
    }

    rlc::PlotDecoration Build(rlc::ViewLinesCache* cache)
    {
        return rlc::BuildDecoration(drawing.drawn(), *samples, view, area.plotGeometry(), false, cache);
    }
};

DrawnView& Drawn(std::int64_t transient)
{
    static std::array<std::unique_ptr<DrawnView>, 2> views;
    auto& view = views[static_cast<std::size_t>(transient)];
    if (!view)
        view = std::make_unique<DrawnView>(transient != 0);
    return *view;
}

void BM_ZoomedViewDrawnAnew(benchmark::State& state)
{
    DrawnView& drawn = Drawn(state.range(0));
    rlc::ViewLinesCache cache;
    for (auto _ : state) {
        cache.Reset();
        benchmark::DoNotOptimize(drawn.Build(&cache));
    }
}

void BM_ZoomedViewLinesKept(benchmark::State& state)
{
    DrawnView& drawn = Drawn(state.range(0));
    rlc::ViewLinesCache cache;
    drawn.Build(&cache);
    for (auto _ : state)
        benchmark::DoNotOptimize(drawn.Build(&cache));
}

void BM_ZoomedViewPainted(benchmark::State& state)
{
    DrawnView& drawn = Drawn(state.range(0));
    const rlc::PlotDecoration decoration = drawn.Build(nullptr);
    QImage image(drawn.area.image().size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        rlc::PaintDecoration(painter, decoration, drawn.area.plotGeometry().size, Qt::black, rlc::ControlFont());
    }
}

// A repaint of the area with the view shown and nothing changed since the last: the view's pixels copied.
void BM_ZoomedViewRepainted(benchmark::State& state)
{
    DrawnView& drawn = Drawn(state.range(0));
    drawn.area.SetView(drawn.view, drawn.Build(nullptr));
    QImage image(drawn.area.size(), QImage::Format_RGB32);
    drawn.area.render(&image); // the first paints the view
    for (auto _ : state)
        drawn.area.render(&image);
    drawn.area.SetView({}, {});
}

// The reference: one slot of a command's drawing, its polyline made and painted.
void BM_PlainSlot(benchmark::State& state)
{
    DrawnView& drawn = Drawn(state.range(0));
    const rlc::PlotScale scale = drawn.drawing.drawn().description.scale();
    const rlc::PlotGeometry geometry = drawn.area.plotGeometry();
    QImage image(drawn.area.image().size(), QImage::Format_RGB32);
    drawn.samples->ForEachPeriod(1, 1, [&](std::int32_t, const rlc::SampleBuffers& buffers) {
        const double peak = drawn.drawing.drawn().slotPeaks.front();
        for (auto _ : state) {
            const QPolygonF points = rlc::SlotPolyline(buffers.iserie(), scale, 1, peak, geometry);
            QPainter painter(&image);
            painter.setPen(Qt::red);
            painter.drawPolyline(points);
        }
    });
}

BENCHMARK(BM_PlainSlot)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomedViewDrawnAnew)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomedViewLinesKept)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomedViewPainted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomedViewRepainted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter({{"BM_ZoomedViewDrawnAnew", "BM_PlainSlot"},
                                        {"BM_ZoomedViewLinesKept", "BM_PlainSlot"},
                                        {"BM_ZoomedViewPainted", "BM_PlainSlot"},
                                        {"BM_ZoomedViewRepainted", "BM_PlainSlot"},
                                        {"BM_ZoomedViewLinesKept", "BM_ZoomedViewDrawnAnew"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
