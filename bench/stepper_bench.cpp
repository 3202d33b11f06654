// The stepper against an unchecked loop of the same statements with the state in local variables.

#include "buffer_checks.h"
#include "core/circuit_parameters.h"
#include "simulation/period_stepper.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

rlc::CircuitParameters DefaultCircuit()
{
    return rlc::ReadCircuitParameters(rlc::DefaultTexts());
}

rlc::CircuitParameters SlowSettlingCircuit()
{
    rlc::CircuitParameters p = DefaultCircuit();
    p.R = 0.7; // settles so slowly that no period-start state repeats within its 1000 periods
    return p;
}

double ReferenceSteadyState(const rlc::CircuitParameters& p, double dt, std::vector<double>& iserie, int periods)
{
    const int N = p.N;
    const int H1 = static_cast<int>(std::nearbyint(N / 2.0));
    const int H2 = static_cast<int>(std::nearbyint(N / 2.0 + 1.0));
    iserie.assign(static_cast<std::size_t>(N) + 2, 0.0);
    double* const out = iserie.data();
    double i = 0.0, vc = 0.0;   // state at the sample being stepped
    double iAt = 0.0, vcAt = 0.0; // state at the last sample stepped, which the copies take
    // Steps samples `from` to `to`, then goes back to the state at `to`, which the copies take.
    const auto half = [&](int from, int to, double level) {
        for (int j = from; j <= to; ++j) {
            iAt = i;
            vcAt = vc;
            const double vl = (level - vc) - p.R * i;
            const double vcNext = (dt * i) / p.C + vc;
            i = (dt * vl) / p.L + i;
            vc = vcNext;
            out[j + 1] = i;
        }
        i = iAt;
        vc = vcAt;
    };
    for (int k = 0; k < periods; ++k) {
        half(1, H1, p.E);
        out[H2] = i;
        half(H2, N, 0.0);
        out[1] = i;
    }
    return rlc::testing_support::ReferencePeak(iserie, N);
}

// The unchecked loop over `periods` periods of `p`.
void Reference(benchmark::State& state, const rlc::CircuitParameters& p, int periods)
{
    const double dt = rlc::ComputeTimeStep(p);
    std::vector<double> iserie;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceSteadyState(p, dt, iserie, periods));
    state.SetItemsProcessed(state.iterations() * periods * p.N);
}

// The stepper's steady-state run of `p`, with or without a progress callback to poll.
void Stepper(benchmark::State& state, const rlc::CircuitParameters& p, const rlc::ProgressCallback& progress = {})
{
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::RunSteadyState(p, dt, buffers, progress));
    state.SetItemsProcessed(state.iterations() * 100 * p.NP * p.N);
}

void BM_ReferenceLoop(benchmark::State& state) { Reference(state, DefaultCircuit(), 100 * DefaultCircuit().NP); }

// The argument only pairs it with BM_RunSteadyStateNP: it always runs the default circuit's 100 periods.
void BM_ReferenceHundredPeriods(benchmark::State& state) { Reference(state, DefaultCircuit(), 100); }

void BM_RunSteadyStateNP(benchmark::State& state)
{
    rlc::CircuitParameters p = DefaultCircuit();
    p.NP = static_cast<std::int32_t>(state.range(0));
    Stepper(state, p);
}

void BM_ReferenceSlowSettling(benchmark::State& state)
{
    Reference(state, SlowSettlingCircuit(), 100 * SlowSettlingCircuit().NP);
}

void BM_RunSteadyStateSlowSettling(benchmark::State& state) { Stepper(state, SlowSettlingCircuit()); }

void BM_RunSteadyState(benchmark::State& state) { Stepper(state, DefaultCircuit()); }

void BM_RunSteadyStateWithProgress(benchmark::State& state)
{
    Stepper(state, DefaultCircuit(), [](double, std::int64_t) { return true; });
}

// Five repetitions, their aggregates only: the ratios are of medians.
void Repeated(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

// The default run stopping at its first repeated period-start state against Brent's method alone.
void BM_RunSteadyStateBrent(benchmark::State& state)
{
    const rlc::CircuitParameters p = DefaultCircuit();
    rlc::SampleBuffers buffers;
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::detail::RunSteadyState(p, rlc::ComputeTimeStep(p), buffers, {}, 0));
}

BENCHMARK(BM_ReferenceLoop)->Apply(Repeated);
BENCHMARK(BM_RunSteadyStateBrent)->Apply(Repeated);
BENCHMARK(BM_RunSteadyState)->Apply(Repeated);
BENCHMARK(BM_RunSteadyStateWithProgress)->Apply(Repeated);
BENCHMARK(BM_ReferenceHundredPeriods)->Arg(10)->Arg(1000)->Arg(100000)->Apply(Repeated);
BENCHMARK(BM_RunSteadyStateNP)->Arg(10)->Arg(1000)->Arg(100000)->Apply(Repeated);
BENCHMARK(BM_ReferenceSlowSettling)->Apply(Repeated);
BENCHMARK(BM_RunSteadyStateSlowSettling)->Apply(Repeated);

} // namespace

int main(int argc, char** argv)
{
    // The reference only counts if it computes what the stepper computes.
    for (const rlc::CircuitParameters& p : {DefaultCircuit(), SlowSettlingCircuit()}) {
        const double dt = rlc::ComputeTimeStep(p);
        std::vector<double> iserie;
        rlc::SampleBuffers buffers;
        const double reference = ReferenceSteadyState(p, dt, iserie, 100 * p.NP);
        const double stepper = rlc::RunSteadyState(p, dt, buffers);
        if (reference != stepper) {
            std::fprintf(stderr, "reference peak %.17g differs from the stepper's %.17g\n", reference, stepper);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    rlc::bench::RatioReporter reporter(
        {{"BM_RunSteadyState", "BM_ReferenceLoop"},
         {"BM_RunSteadyStateWithProgress", "BM_ReferenceLoop"},
         {"BM_RunSteadyStateNP", "BM_ReferenceHundredPeriods"},
         {"BM_RunSteadyStateSlowSettling", "BM_ReferenceSlowSettling"},
         {"BM_RunSteadyState", "BM_RunSteadyStateBrent"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
