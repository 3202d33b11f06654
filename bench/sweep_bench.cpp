// The resonance sweep on every core against the same points on one worker, side by side in one loop against one point
// at a time, one point against one RunSteadyState, and 10,000 points on one worker each stopping at its first repeated
// period-start state against Brent's method alone, which finds the repeat later.

#include "core/circuit_parameters.h"
#include "simulation/period_stepper.h"
#include "analysis/resonance_sweep.h"
#include "simulation/period_cycle.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr std::int32_t kPoints = 1000;

rlc::CircuitParameters DefaultCircuit() { return rlc::ReadCircuitParameters(rlc::DefaultTexts()); }

// The window's default range, a decade either side of fris.
std::vector<double> DefaultRange()
{
    const double fris = rlc::ComputeResonance(DefaultCircuit()).fris;
    return rlc::LogSpacedFrequencies(fris / 10.0, fris * 10.0, kPoints);
}

// `sideBySide`: several points stepped in one loop, or each by RunSteadyState on its own.
void Sweep(benchmark::State& state, unsigned workers, bool sideBySide = true)
{
    const rlc::CircuitParameters p = DefaultCircuit();
    const std::vector<double> frequencies = DefaultRange();
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::detail::RunResonanceSweep(p, frequencies, workers, {}, sideBySide));
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["workers"] = workers;
}

void BM_SweepOneWorker(benchmark::State& state) { Sweep(state, 1); }

void BM_SweepAllWorkers(benchmark::State& state) { Sweep(state, rlc::DefaultWorkerCount()); }

void BM_SweepOneWorkerApart(benchmark::State& state) { Sweep(state, 1, false); }

void BM_SweepAllWorkersApart(benchmark::State& state) { Sweep(state, rlc::DefaultWorkerCount(), false); }

// 10,000 points of the default range on one worker, each lane remembering up to `remembered` period-start states.
void TenThousandPoints(benchmark::State& state, std::int64_t remembered)
{
    const rlc::CircuitParameters p = DefaultCircuit();
    const double fris = rlc::ComputeResonance(p).fris;
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(fris / 10.0, fris * 10.0, 10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::detail::RunResonanceSweep(p, frequencies, 1, {}, true, remembered));
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_SweepFirstRepeat(benchmark::State& state)
{
    TenThousandPoints(state, rlc::PeriodCycleFinder::kMaxRemembered);
}

void BM_SweepBrentReference(benchmark::State& state) { TenThousandPoints(state, 0); }

// One point at the main window's f, thread and all, on one worker.
void BM_SweepOnePoint(benchmark::State& state)
{
    const rlc::CircuitParameters p = DefaultCircuit();
    const double frequencies[] = {p.f};
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::RunResonanceSweep(p, frequencies, 1));
}

// What a compute command steps at that f.
void BM_RunSteadyState(benchmark::State& state)
{
    const rlc::CircuitParameters p = DefaultCircuit();
    rlc::SampleBuffers buffers;
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), buffers));
}

// Five repetitions, their aggregates only: the ratios are of medians.
void Repeated(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
}

BENCHMARK(BM_SweepOneWorker)->Apply(Repeated);
BENCHMARK(BM_SweepAllWorkers)->Apply(Repeated);
BENCHMARK(BM_SweepOneWorkerApart)->Apply(Repeated);
BENCHMARK(BM_SweepAllWorkersApart)->Apply(Repeated);
BENCHMARK(BM_RunSteadyState)->Apply(Repeated);
BENCHMARK(BM_SweepOnePoint)->Apply(Repeated);
BENCHMARK(BM_SweepFirstRepeat)->Apply(Repeated);
BENCHMARK(BM_SweepBrentReference)->Apply(Repeated);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const unsigned workers = rlc::DefaultWorkerCount();
    std::printf("targets: BM_SweepAllWorkers / BM_SweepOneWorker at most 1 / (0.8 × %u) = %.4g;"
                " BM_SweepOnePoint / BM_RunSteadyState at most 1.2; BM_SweepFirstRepeat / BM_SweepBrentReference at most"
                " 1 / 1.3 = 0.7692\n",
                workers, 1.0 / (0.8 * workers));
    rlc::bench::RatioReporter reporter(
        {{"BM_SweepAllWorkers", "BM_SweepOneWorker"},
         {"BM_SweepAllWorkersApart", "BM_SweepOneWorkerApart"},
         {"BM_SweepOneWorker", "BM_SweepOneWorkerApart"},
         {"BM_SweepOnePoint", "BM_RunSteadyState"},
         {"BM_SweepFirstRepeat", "BM_SweepBrentReference"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
