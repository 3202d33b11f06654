// The spectrum at the default values — the exact harmonics, a steady-state run and the DFT of its period at the K + 1
// bins — against the steady-state run alone, which a compute command costs.

#include "analysis/spectrum.h"
#include "core/circuit_parameters.h"
#include "simulation/period_stepper.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

rlc::CircuitParameters DefaultCircuit() { return rlc::ReadCircuitParameters(rlc::DefaultTexts()); }

// The argument is K; it only pairs the reference with BM_Spectrum.
void BM_RunSteadyStateAlone(benchmark::State& state)
{
    const rlc::CircuitParameters p = DefaultCircuit();
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::RunSteadyState(p, dt, buffers));
}

// The argument is K, the harmonics computed.
void BM_Spectrum(benchmark::State& state)
{
    const rlc::CircuitParameters p = DefaultCircuit();
    const auto K = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::ComputeSpectrum(p, K));
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->Arg(rlc::kDefaultHarmonics)->Arg(100)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_RunSteadyStateAlone)->Apply(Cases);
BENCHMARK(BM_Spectrum)->Apply(Cases);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_Spectrum", "BM_RunSteadyStateAlone"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
