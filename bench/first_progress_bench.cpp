// How long a resonance curve of 5,000,000 points keeps its caller from hearing of its progress: the curve made from
// its range, the frequencies and points made where the progress is asked, against the list made first, as the window
// made it before (every frequency, the maxima inserted into a copy, every point allocated, then the sweep's first poll).

#include "analysis/refined_curve.h"
#include "analysis/refined_sweep.h"
#include "analysis/resonance_sweep.h"
#include "core/circuit_parameters.h"
#include "simulation/period_stepper.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kPoints = 5'000'000;
constexpr std::int32_t kDrawnPoints = 1520;

struct Curve {
    rlc::CircuitParameters parameters = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    double fris = rlc::ComputeResonance(parameters).fris;
};

// The seconds from `start` to the first progress `run` hears; the run is cancelled there.
template <class Run>
double SecondsToFirstProgress(const Run& run)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point first{};
    const rlc::ProgressCallback progress = [&](double, std::int64_t) {
        first = Clock::now();
        return false;
    };
    try {
        run(progress);
    } catch (const rlc::Cancelled&) {
    }
    return std::chrono::duration<double>(first - start).count();
}

void BM_FirstProgressFromTheRange(benchmark::State& state)
{
    const Curve c;
    for (auto _ : state)
        state.SetIterationTime(SecondsToFirstProgress([&](const rlc::ProgressCallback& progress) {
            const rlc::LogSpacedRange range = rlc::CheckLogSpacedRange(c.fris / 10.0, c.fris * 10.0, kPoints);
            rlc::RunRefinedResonanceSweep(c.parameters, range, kDrawnPoints, rlc::DefaultWorkerCount(), progress);
        }));
}

// The reference: what came before the sweep's first poll when the list was made first.
void BM_FirstProgressListFirstReference(benchmark::State& state)
{
    const Curve c;
    for (auto _ : state)
        state.SetIterationTime(SecondsToFirstProgress([&](const rlc::ProgressCallback& progress) {
            const std::vector<double> frequencies = rlc::LogSpacedFrequencies(c.fris / 10.0, c.fris * 10.0, kPoints);
            const rlc::ExactCurve exact =
                rlc::RefineExactCurve(c.parameters, frequencies.front(), frequencies.back(), kDrawnPoints);
            std::vector<double> merged(frequencies.begin(), frequencies.end());
            std::vector<bool> added(merged.size(), false);
            for (const rlc::CurvePoint& m : exact.maxima) {
                const auto at = std::lower_bound(merged.begin(), merged.end(), m.f);
                if (at != merged.end() && *at == m.f)
                    continue;
                added.insert(added.begin() + (at - merged.begin()), true);
                merged.insert(at, m.f);
            }
            std::vector<rlc::SweepPoint> points(merged.size());
            benchmark::DoNotOptimize(points.data());
            rlc::RunResonanceSweep(c.parameters, merged, rlc::DefaultWorkerCount(), progress);
        }));
}

BENCHMARK(BM_FirstProgressFromTheRange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FirstProgressListFirstReference)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("%d points, the defaults, a decade either side of fris\n", kPoints);
    rlc::bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_FirstProgressFromTheRange", "BM_FirstProgressListFirstReference"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
