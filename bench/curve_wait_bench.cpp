// How long the window's thread is kept from its events after a resonance sweep of 5,000,000 points, while the curve is
// analysed, laid out, drawn and shown: made aside, the thread asked for progress every few milliseconds, against all of
// it in the window's thread, as the window made it before. The time is the longest stretch the thread goes without
// hearing of progress; "total" is the whole, from the sweep's end to the curve shown.

#include "analysis/refined_curve.h"
#include "analysis/resonance_sweep.h"
#include "resonance/curve_preparation.h"
#include "resonance/resonance_curve.h"
#include "resonance/resonance_plot.h"
#include "simulation/exact_solution.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kPoints = 5'000'000;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A sweep of `count` points as the refined sweep leaves it at the defaults, its simulated peaks made up near the exact
// ones rather than stepped (which would take minutes): the work after the sweep sees the same sizes and values.
rlc::ResonanceSweep SyntheticSweep(std::int32_t count)
{
    rlc::ResonanceSweep sweep;
    sweep.parameters = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    sweep.resonance = rlc::ComputeResonance(sweep.parameters);
    const double fris = sweep.resonance.fris;
    const std::vector<double> f = rlc::LogSpacedFrequencies(fris / 10.0, fris * 10.0, count);
    const rlc::ExactCurve exact = rlc::RefineExactCurve(sweep.parameters, f.front(), f.back(), rlc::kResonanceDrawnPoints);
    sweep.exactCurve = exact.points;
    sweep.exactMaxima = exact.maxima;
    const double amplitude = 2.0 / std::numbers::pi * sweep.parameters.E / sweep.parameters.R;
    sweep.points.resize(f.size());
    for (std::size_t k = 0; k < f.size(); ++k) {
        rlc::CircuitParameters at = sweep.parameters;
        at.f = f[k];
        rlc::SweepPoint& p = sweep.points[k];
        p.f = f[k];
        p.exact = rlc::ExactSteadyStatePeak(at);
        p.simulated = *p.exact * (1.0 + 0.01 * std::sin(1e-3 * static_cast<double>(k)));
        p.firstHarmonic = amplitude / std::hypot(1.0, sweep.resonance.Qris * (f[k] / fris - fris / f[k]));
    }
    for (const rlc::CurvePoint& m : exact.maxima) {
        rlc::SweepPoint p;
        p.f = m.f;
        p.exact = m.exact;
        p.simulated = m.exact * 1.02;
        sweep.addedPoints.push_back(p);
    }
    return sweep;
}

const rlc::ResonanceSweep& Sweep()
{
    static const rlc::ResonanceSweep sweep = SyntheticSweep(kPoints);
    return sweep;
}

// The longest stretch between the progress calls a run makes, the run's start and end counted as calls.
class Stretches {
public:
    Stretches()
        : m_last(Clock::now()), m_start(m_last)
    {
    }

    bool Heard()
    {
        const Clock::time_point now = Clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        return true;
    }

    // Sets the iteration's time to the longest stretch; returns the whole.
    double Report(benchmark::State& state)
    {
        Heard();
        state.SetIterationTime(Seconds(m_longest));
        return Seconds(m_last - m_start);
    }

private:
    Clock::time_point m_last, m_start;
    Clock::duration m_longest{};
};

// A plot that shows a curve of the same size already, so that showing the next frees the last as the window does.
rlc::ResonancePlot& Plot()
{
    static rlc::ResonancePlot* plot = [] {
        auto* made = new rlc::ResonancePlot;
        made->SetCurve(rlc::AnalyseCurve(Sweep()));
        return made;
    }();
    return *plot;
}

void BM_CurveShownAside(benchmark::State& state)
{
    rlc::ResonancePlot& plot = Plot();
    double total = 0.0, show = 0.0;
    for (auto _ : state) {
        rlc::ResonanceSweep sweep = Sweep(); // the sweep's own result, not timed
        Stretches stretches;
        rlc::PreparedCurve prepared = rlc::PrepareSweptCurve(
            std::move(sweep), {.measured = {}, .axes = {}, .ratio = plot.devicePixelRatioF()},
            [&](double, std::int64_t) { return stretches.Heard(); });
        stretches.Heard();
        const Clock::time_point shown = Clock::now();
        plot.SetChart(std::move(prepared.chart), std::move(prepared.image));
        show += Seconds(Clock::now() - shown);
        total += stretches.Report(state);
    }
    state.counters["total_s"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["show_s"] = benchmark::Counter(show, benchmark::Counter::kAvgIterations);
}

// The reference: the analysis in the run's work with no progress, then the chart laid out and drawn as it is shown.
void BM_CurveShownInPlaceReference(benchmark::State& state)
{
    rlc::ResonancePlot& plot = Plot();
    double total = 0.0;
    for (auto _ : state) {
        rlc::ResonanceSweep sweep = Sweep();
        Stretches stretches;
        rlc::ResonanceCurve curve = rlc::AnalyseCurve(std::move(sweep));
        plot.SetCurve(std::move(curve));
        total += stretches.Report(state);
    }
    state.counters["total_s"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_CurveShownAside)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CurveShownInPlaceReference)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("%d points, the defaults, a decade either side of fris\n", kPoints);
    static_cast<void>(Plot());
    rlc::bench::RatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_CurveShownAside", "BM_CurveShownInPlaceReference"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
