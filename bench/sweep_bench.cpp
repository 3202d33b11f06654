// The resonance sweep on every core against the same points on one worker, side by side in one loop against one point
// at a time, one point against one RunSteadyState, 10,000 points on one worker each stopping at its first repeated
// period-start state against Brent's method alone, which finds the repeat later; and how long a cancel takes to end a
// sweep on each path.

#include "core/circuit_parameters.h"
#include "simulation/period_stepper.h"
#include "analysis/resonance_sweep.h"
#include "simulation/period_cycle.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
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

// From a cancel asked while every worker is stepping to the sweep's end: the progress callback answers it as the
// progress dialog's "Annulla" does. Points of a billion steps and more, none of which a cancel lets finish. `N` picks
// the path: up to 65536 the four lanes, above it RunSteadyState on each point.
void CancelLatency(benchmark::State& state, unsigned workers, std::int32_t N)
{
    rlc::CircuitParameters p = DefaultCircuit();
    p.R = 0.25; // Q = 400: no period repeats within the run, so nothing ends it early
    p.N = N;
    p.NP = 100;
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(150.0, 170.0, static_cast<std::int32_t>(8 * workers));
    double worst = 0.0;
    for (auto _ : state) {
        std::atomic<bool> cancel = false;
        std::chrono::steady_clock::time_point asked;
        std::thread annulla([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            asked = std::chrono::steady_clock::now();
            cancel.store(true);
        });
        try {
            rlc::RunResonanceSweep(p, frequencies, workers, [&](double, std::int64_t) { return !cancel.load(); });
        } catch (const rlc::Cancelled&) {
        }
        const auto ended = std::chrono::steady_clock::now();
        annulla.join();
        const double latency = std::chrono::duration<double>(ended - asked).count();
        worst = std::max(worst, latency);
        state.SetIterationTime(latency);
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["workers"] = workers;
}

void BM_CancelOneWorkerLanes(benchmark::State& state) { CancelLatency(state, 1, 65536); }

void BM_CancelAllWorkersLanes(benchmark::State& state) { CancelLatency(state, rlc::DefaultWorkerCount(), 65536); }

void BM_CancelOneWorkerApart(benchmark::State& state) { CancelLatency(state, 1, 100000); }

void BM_CancelAllWorkersApart(benchmark::State& state) { CancelLatency(state, rlc::DefaultWorkerCount(), 100000); }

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
BENCHMARK(BM_CancelOneWorkerLanes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_CancelAllWorkersLanes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_CancelOneWorkerApart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_CancelAllWorkersApart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const unsigned workers = rlc::DefaultWorkerCount();
    std::printf("targets: BM_SweepAllWorkers / BM_SweepOneWorker at most 1 / (0.8 × %u) = %.4g;"
                " BM_SweepOnePoint / BM_RunSteadyState at most 1.2; BM_SweepFirstRepeat / BM_SweepBrentReference at most"
                " 1 / 1.3 = 0.7692; each BM_Cancel under 100 ms (worst_ms)\n",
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
