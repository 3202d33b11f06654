// Drawing one slot of the transient graph against simulating its period, for growing N.

#include "circuit_parameters.h"
#include "period_stepper.h"
#include "plot_area.h"
#include "ratio_reporter.h"
#include "sample_record.h"
#include "trace.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr QSize kPlotArea(977, 585); // the plot area inside its border at 96 dpi

rlc::CircuitParameters Circuit(std::int64_t N)
{
    rlc::CircuitParameters p = rlc::ReadCircuitParameters({"10", "25", "1e-5", "0.1", "159", "1000", "1"});
    p.N = static_cast<std::int32_t>(N);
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

void BM_DrawSlot(benchmark::State& state)
{
    const rlc::CircuitParameters p = Circuit(state.range(0));
    rlc::SampleBuffers buffers;
    const double peak = rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), buffers);
    QImage image(kPlotArea, QImage::Format_RGB32);
    image.fill(Qt::white);
    const rlc::PlotGeometry geometry{QSizeF(kPlotArea), 1.0};
    for (auto _ : state) {
        const QPolygonF points = rlc::SlotPolyline(buffers.iserie(), p.N, 10, 3, peak, geometry);
        QPainter painter(&image);
        QPen pen(Qt::red, 1.0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPolyline(points);
    }
}

void BM_SlotPolylineOnly(benchmark::State& state)
{
    const rlc::CircuitParameters p = Circuit(state.range(0));
    rlc::SampleBuffers buffers;
    const double peak = rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), buffers);
    const rlc::PlotGeometry geometry{QSizeF(kPlotArea), 1.0};
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::SlotPolyline(buffers.iserie(), p.N, 10, 3, peak, geometry));
}
BENCHMARK(BM_SlotPolylineOnly)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// The plot area's own drawing of a slot: the same polyline, plus the copy it keeps for the SVG figure.
void BM_PlotAreaDrawSlot(benchmark::State& state)
{
    constexpr int kSlotsPerArea = 256; // a fresh area now and then, so the kept lines stay a few megabytes
    const rlc::CircuitParameters p = Circuit(state.range(0));
    rlc::SampleBuffers buffers;
    const double peak = rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), buffers);
    const QSize outer = kPlotArea + QSize(4, 4);
    auto area = std::make_unique<rlc::PlotArea>(outer);
    int drawn = 0;
    for (auto _ : state) {
        if (++drawn % kSlotsPerArea == 0) {
            state.PauseTiming();
            area = std::make_unique<rlc::PlotArea>(outer);
            state.ResumeTiming();
        }
        area->DrawSlot(rlc::SlotPolyline(buffers.iserie(), p.N, 10, 3, peak, area->plotGeometry()));
    }
}
BENCHMARK(BM_PlotAreaDrawSlot)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// Keeping a transient period's samples for export, against simulating that period.
void BM_KeepPeriodSamples(benchmark::State& state)
{
    const rlc::CircuitParameters p = Circuit(state.range(0));
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    rlc::RunSteadyState(p, dt, buffers);
    rlc::SampleRecord record(p.N, dt, 1, true);
    std::int32_t k = 0;
    for (auto _ : state) {
        record.Append(++k, buffers);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeepPeriodSamples)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_SimulatePeriod)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSlot)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter({std::pair<std::string, std::string>{"BM_DrawSlot", "BM_SimulatePeriod"},
                                        {"BM_PlotAreaDrawSlot", "BM_DrawSlot"},
                                        {"BM_KeepPeriodSamples", "BM_SimulatePeriod"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
