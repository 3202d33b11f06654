// Drawing one slot of the transient graph against simulating its period, for growing N; the steady-state graph
// of many slots against one of ten; one pointer read-out against finding the peak it no longer recomputes; the exact
// solution drawn over a slot against simulating it; the plot's red rows learnt by scan line against the column walk.

#include "core/circuit_parameters.h"
#include "widgets/controls.h"
#include "plot/exact_overlay.h"
#include "plot/graph_drawing.h"
#include "simulation/period_stepper.h"
#include "plot/plot_area.h"
#include "ratio_reporter.h"
#include "red_strokes.h"
#include "plot/trace.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr QSize kPlotArea(977, 585); // the plot area inside its border at 96 dpi

rlc::CircuitParameters Circuit(std::int64_t N)
{
    rlc::CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = static_cast<std::int32_t>(N);
    p.NP = 1;
    return p;
}

void BM_SimulatePeriod(benchmark::State& state)
{
    const rlc::CircuitParameters p = Circuit(state.range(0));
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    buffers.Reallocate(p.N);
    for (auto _ : state) {
        rlc::SimulatePeriod(p, dt, buffers, 1);
        benchmark::DoNotOptimize(rlc::FindPeakCurrent(buffers, p.N));
    }
}

using rlc::testing_support::StrokeRed;

// The default circuit at N samples a period, settled, with its peak, to draw into an area of the plot's size.
struct Settled {
    rlc::CircuitParameters p;
    rlc::SampleBuffers buffers;
    double peak;
    rlc::PlotGeometry geometry{QSizeF(kPlotArea), 1.0};
    QImage image{kPlotArea, QImage::Format_RGB32};

    explicit Settled(std::int64_t N)
        : p(Circuit(N)), peak(rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), buffers))
    {
        image.fill(Qt::white);
    }
};

void BM_DrawSlot(benchmark::State& state)
{
    Settled c(state.range(0));
    for (auto _ : state)
        StrokeRed(c.image, {rlc::SlotPolyline(c.buffers.iserie(), {.N = c.p.N, .NP = 10}, 3, c.peak, c.geometry)});
}

void BM_SlotPolylineOnly(benchmark::State& state)
{
    const Settled c(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::SlotPolyline(c.buffers.iserie(), {.N = c.p.N, .NP = 10}, 3, c.peak, c.geometry));
}
BENCHMARK(BM_SlotPolylineOnly)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// The steady-state graph of the default circuit at N = 1000 with NP slots, as the window draws it.
void DrawSteadyState(benchmark::State& state, std::int32_t NP)
{
    Settled c(1000);
    for (auto _ : state)
        StrokeRed(c.image, rlc::SteadyStatePolylines(c.buffers.iserie(), {.N = c.p.N, .NP = NP}, c.peak, c.geometry));
}

// Only the polylines, without painting them: what grows with the slots, where the painting grows with the pixels lit.
void PolylinesOnly(benchmark::State& state, std::int32_t NP)
{
    const Settled c(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::SteadyStatePolylines(c.buffers.iserie(), {.N = c.p.N, .NP = NP}, c.peak, c.geometry));
}

void BM_DrawSteadyStateManySlots(benchmark::State& state) { DrawSteadyState(state, 100'000); }
void BM_DrawSteadyStateThousandSlots(benchmark::State& state) { DrawSteadyState(state, 1'000); }
void BM_DrawSteadyStateTenSlots(benchmark::State& state) { DrawSteadyState(state, 10); }
void BM_SteadyStatePolylinesManySlots(benchmark::State& state) { PolylinesOnly(state, 100'000); }
void BM_SteadyStatePolylinesTenSlots(benchmark::State& state) { PolylinesOnly(state, 10); }
BENCHMARK(BM_DrawSteadyStateManySlots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSteadyStateThousandSlots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSteadyStateTenSlots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyStatePolylinesManySlots)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyStatePolylinesTenSlots)->Unit(benchmark::kMicrosecond);

constexpr std::int32_t kReadoutN = 10'000'000;

// A steady-state graph of one period at N = 1e7 in a plot area of the window's size, for the pointer read-out.
struct ReadoutFixture {
    rlc::CircuitParameters p = Circuit(kReadoutN);
    rlc::SampleBuffers buffers;
    rlc::PlotArea area{rlc::Twips(rlc::kPlotAreaTwips)};
    rlc::GraphDrawing drawing{area};

    ReadoutFixture()
    {
        const auto peak = rlc::RunTransient(p, rlc::ComputeTimeStep(p), buffers, {});
        drawing.DrawFrame();
        drawing.Begin({.caption = QStringLiteral("Forme d'onda a regime"), .parameters = p,
                       .dt = rlc::ComputeTimeStep(p), .kind = rlc::GraphKind::SteadyState});
        drawing.DrawSteadyState(buffers, peak.value_or(0.0));
        drawing.Finish();
    }
};

ReadoutFixture& Readout()
{
    static ReadoutFixture fixture;
    return fixture;
}

void BM_HoverReadout(benchmark::State& state)
{
    ReadoutFixture& fixture = Readout();
    float x = 0.0F;
    if (fixture.drawing.drawn().ReadoutText(x, 70.0F).isEmpty())
        state.SkipWithError("the read-out is empty");
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.drawing.drawn().ReadoutText(x, 70.0F));
        x = x < 99.0F ? x + 1.0F : 0.0F;
    }
}

void BM_FindPeakCurrent(benchmark::State& state)
{
    ReadoutFixture& fixture = Readout();
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::FindPeakCurrent(fixture.buffers, fixture.p.N));
}
BENCHMARK(BM_HoverReadout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPeakCurrent)->Unit(benchmark::kMicrosecond);

// The plot area's own drawing of a slot: the same polyline, plus the copy it keeps for the SVG figure.
void BM_PlotAreaDrawSlot(benchmark::State& state)
{
    constexpr int kSlotsPerArea = 256; // a fresh area now and then, so the kept lines stay a few megabytes
    const Settled c(state.range(0));
    const QSize outer = kPlotArea + QSize(4, 4);
    auto area = std::make_unique<rlc::PlotArea>(outer);
    int drawn = 0;
    for (auto _ : state) {
        if (++drawn % kSlotsPerArea == 0) {
            state.PauseTiming();
            area = std::make_unique<rlc::PlotArea>(outer);
            state.ResumeTiming();
        }
        area->DrawSlot(rlc::SlotPolyline(c.buffers.iserie(), {.N = c.p.N, .NP = 10}, 3, c.peak, area->plotGeometry()));
    }
}
BENCHMARK(BM_PlotAreaDrawSlot)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// Keeping a transient period's samples for export, against simulating that period: a plain copy of its four columns,
// which the graph no longer makes (it keeps the period's start and replays it).
void BM_KeepPeriodSamples(benchmark::State& state)
{
    const Settled c(state.range(0));
    const auto N = static_cast<std::size_t>(c.p.N);
    std::array<std::vector<double>, rlc::kSampleColumns.size()> kept;
    for (std::vector<double>& column : kept)
        column.resize(N);
    for (auto _ : state) {
        for (const rlc::SampleColumn column : rlc::kSampleColumns) {
            const auto samples = c.buffers.column(column).subspan(1, N);
            std::copy(samples.begin(), samples.end(), kept[static_cast<std::size_t>(column)].begin());
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeepPeriodSamples)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// The exact solution over a graph: one transient slot against simulating its period, and a steady state of many slots.
rlc::DrawnGraph ExactGraph(std::int64_t N, std::int32_t NP, rlc::GraphKind kind)
{
    rlc::DrawnGraph drawn;
    drawn.description = {.caption = {}, .parameters = Circuit(N), .dt = 0.0, .kind = kind};
    drawn.description.parameters.NP = NP;
    drawn.description.dt = rlc::ComputeTimeStep(drawn.description.parameters);
    drawn.slotPeaks.assign(kind == rlc::GraphKind::Transient ? std::size_t(NP) : 1, 0.26);
    return drawn;
}

void BM_ExactOverlaySlot(benchmark::State& state)
{
    const rlc::DrawnGraph drawn = ExactGraph(state.range(0), 1, rlc::GraphKind::Transient);
    const rlc::PlotGeometry geometry{QSizeF(kPlotArea), 1.0};
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::ExactPolylines(drawn, geometry));
}
BENCHMARK(BM_ExactOverlaySlot)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

void BM_ExactOverlaySteadyStateManySlots(benchmark::State& state)
{
    const rlc::DrawnGraph drawn = ExactGraph(1000, 100'000, rlc::GraphKind::SteadyState);
    const rlc::PlotGeometry geometry{QSizeF(kPlotArea), 1.0};
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::ExactPolylines(drawn, geometry));
}
BENCHMARK(BM_ExactOverlaySteadyStateManySlots)->Unit(benchmark::kMicrosecond);

// The red rows of every column learnt from an image that holds one period of the trace, by scan line against the
// reference: the column walk the plot area used before, one pixel at a time through constScanLine.
constexpr QRgb kTraceRed = 0xffff0000;

void ColumnWalk(const QImage& image, std::vector<rlc::detail::RedRows>& rows, int from, int to, int top, int bottom)
{
    const int height = image.height();
    for (int c = from; c <= to; ++c) {
        const auto red = [&image, c](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[c] == kTraceRed; };
        rlc::detail::RedRows& known = rows[static_cast<std::size_t>(c)];
        if (known.top > known.bottom) {
            for (int y = top; y <= bottom; ++y) {
                if (!red(y))
                    continue;
                int end = y;
                while (end < bottom && red(end + 1))
                    ++end;
                if (end - y > known.bottom - known.top)
                    known = {.top = y, .bottom = end};
                y = end;
            }
            if (known.top > known.bottom)
                continue;
        }
        while (known.top > 0 && red(known.top - 1))
            --known.top;
        while (known.bottom < height - 1 && red(known.bottom + 1))
            ++known.bottom;
    }
}

QImage TracedImage()
{
    QImage image(kPlotArea, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 192));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    QPolygonF trace;
    for (int x = 0; x < kPlotArea.width(); ++x)
        trace << QPointF(x, kPlotArea.height() / 2.0 * (1.0 - 0.9 * std::sin(x * 6.283185307179586 / kPlotArea.width())));
    painter.drawPolyline(trace);
    return image;
}

template <class Learn>
void LearnRedRows(benchmark::State& state, const Learn& learn)
{
    const QImage image = TracedImage();
    std::vector<rlc::detail::RedRows> rows(static_cast<std::size_t>(image.width()));
    for (auto _ : state) {
        std::fill(rows.begin(), rows.end(), rlc::detail::RedRows{});
        learn(image, rows, 0, image.width() - 1, 0, image.height() - 1);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_LearnRedRowsScanLines(benchmark::State& state)
{
    LearnRedRows(state, [](const QImage& image, std::vector<rlc::detail::RedRows>& rows, int from, int to, int top,
                           int bottom) { rlc::detail::LearnRedRows(image, rows, from, to, top, bottom); });
}

void BM_LearnRedRowsColumnWalk(benchmark::State& state) { LearnRedRows(state, ColumnWalk); }

BENCHMARK(BM_LearnRedRowsScanLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LearnRedRowsColumnWalk)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_SimulatePeriod)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSlot)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter({{"BM_DrawSlot", "BM_SimulatePeriod"},
                                        {"BM_PlotAreaDrawSlot", "BM_DrawSlot"},
                                        {"BM_KeepPeriodSamples", "BM_SimulatePeriod"},
                                        {"BM_DrawSteadyStateManySlots", "BM_DrawSteadyStateTenSlots"},
                                        {"BM_DrawSteadyStateManySlots", "BM_DrawSteadyStateThousandSlots"},
                                        {"BM_SteadyStatePolylinesManySlots", "BM_SteadyStatePolylinesTenSlots"},
                                        {"BM_HoverReadout", "BM_FindPeakCurrent"},
                                        {"BM_ExactOverlaySlot", "BM_SimulatePeriod"},
                                        {"BM_ExactOverlaySteadyStateManySlots", "BM_SteadyStatePolylinesManySlots"},
                                        {"BM_LearnRedRowsScanLines", "BM_LearnRedRowsColumnWalk"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
