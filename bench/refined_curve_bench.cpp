// The resonance curve at 200 points with its exact line drawn from as many points as the chart needs and every local
// maximum refined and simulated too, against the plain 200-point sweep, on every core; and R = 773m, where Q = 129.

#include "analysis/refined_curve.h"
#include "analysis/resonance_sweep.h"
#include "core/circuit_parameters.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t kPoints = 200;
constexpr std::int32_t kDrawnPoints = 1400; // two a pixel column of the chart

// The argument: 0 the defaults, 1 R = 773m.
rlc::CircuitParameters Circuit(std::int64_t which)
{
    rlc::CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    if (which == 1)
        p.R = 0.773;
    return p;
}

void BM_PlainSweep(benchmark::State& state)
{
    const rlc::CircuitParameters p = Circuit(state.range(0));
    const double fris = rlc::ComputeResonance(p).fris;
    for (auto _ : state) {
        const std::vector<double> f = rlc::LogSpacedFrequencies(fris / 10.0, fris * 10.0, kPoints);
        benchmark::DoNotOptimize(rlc::RunResonanceSweep(p, f));
    }
}

void BM_RefinedSweep(benchmark::State& state)
{
    const rlc::CircuitParameters p = Circuit(state.range(0));
    const double fris = rlc::ComputeResonance(p).fris;
    for (auto _ : state) {
        const rlc::ExactCurve exact = rlc::RefineExactCurve(p, fris / 10.0, fris * 10.0, kDrawnPoints);
        std::vector<bool> added;
        const std::vector<double> f =
            rlc::WithMaxima(rlc::LogSpacedFrequencies(fris / 10.0, fris * 10.0, kPoints), exact.maxima, added);
        benchmark::DoNotOptimize(rlc::RunResonanceSweep(p, f));
    }
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
}

BENCHMARK(BM_PlainSweep)->Apply(Cases);
BENCHMARK(BM_RefinedSweep)->Apply(Cases);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_RefinedSweep", "BM_PlainSweep"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
