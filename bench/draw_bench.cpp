// Drawing one slot of the transient graph against simulating its period, for growing N.

#include "circuit_parameters.h"
#include "period_stepper.h"
#include "ratio_reporter.h"
#include "trace.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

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

BENCHMARK(BM_SimulatePeriod)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSlot)->Arg(1'000)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter({std::pair<std::string, std::string>{"BM_DrawSlot", "BM_SimulatePeriod"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
