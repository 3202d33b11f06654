// The closed-form steady-state peak against one steady-state run of the stepper at the default values; a transient
// period's current sampled N times from the closed form against the same stepped by the exact map, as the overlay is.

#include "core/circuit_parameters.h"
#include "simulation/exact_solution.h"
#include "simulation/period_stepper.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

rlc::CircuitParameters DefaultCircuit() { return rlc::ReadCircuitParameters(rlc::DefaultTexts()); }

// The arguments only pair it with BM_ExactSteadyStatePeak: it always runs the default circuit.
void BM_RunSteadyStateDefaults(benchmark::State& state)
{
    const rlc::CircuitParameters p = DefaultCircuit();
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::RunSteadyState(p, dt, buffers));
}

// Arguments: the circuit (0 the defaults, 1 overdamped, 2 far below resonance, where each half period holds many
// turning points), then N and NP, which the closed form ignores.
void BM_ExactSteadyStatePeak(benchmark::State& state)
{
    rlc::CircuitParameters p = DefaultCircuit();
    if (state.range(0) == 1)
        p.R = 2000.0;
    else if (state.range(0) == 2)
        p.f = 0.159;
    p.N = static_cast<std::int32_t>(state.range(1));
    p.NP = static_cast<std::int32_t>(state.range(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(rlc::ExactSteadyStatePeak(p));
    }
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->Args({0, 1000, 10})->Args({0, 10'000'000, 100'000})->Args({0, 2'147'483'646, 2'147'483'647});
    b->Args({1, 1000, 10})->Args({2, 1000, 10});
    b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_RunSteadyStateDefaults)->Apply(Cases);
BENCHMARK(BM_ExactSteadyStatePeak)->Apply(Cases);

// A period of the run from rest at the defaults with N samples (the argument): each from the closed form.
void BM_ExactTransientSampled(benchmark::State& state)
{
    rlc::CircuitParameters p = DefaultCircuit();
    p.N = static_cast<std::int32_t>(state.range(0));
    const rlc::ExactSolution exact(p);
    std::vector<double> iserie(static_cast<std::size_t>(p.N) + 1);
    for (auto _ : state) {
        exact.SampleTransient(3, rlc::ComputeTimeStep(p), iserie);
        benchmark::DoNotOptimize(iserie.data());
    }
}

// The same period stepped by the exact map over dt.
void BM_ExactTransientStepped(benchmark::State& state)
{
    rlc::CircuitParameters p = DefaultCircuit();
    p.N = static_cast<std::int32_t>(state.range(0));
    const rlc::ExactSolution exact(p);
    std::vector<double> iserie(static_cast<std::size_t>(p.N) + 1);
    for (auto _ : state) {
        exact.StepTransientCurrent(3, rlc::ComputeTimeStep(p), iserie);
        benchmark::DoNotOptimize(iserie.data());
    }
}

BENCHMARK(BM_ExactTransientSampled)->Arg(1000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactTransientStepped)->Arg(1000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_ExactSteadyStatePeak", "BM_RunSteadyStateDefaults"},
                                                         {"BM_ExactTransientStepped", "BM_ExactTransientSampled"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
