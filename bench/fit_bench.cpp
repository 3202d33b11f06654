// The circuit fitted to a 50-point resonance table (R and C free) and to a 10,000-sample waveform (R, C and the
// shift), each beside one evaluation of the same exact model at every point, the unit the fit spends its time in.

#include "analysis/circuit_fit.h"
#include "core/circuit_parameters.h"
#include "simulation/exact_solution.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The starting point of each fit below and the base that MeasuredCircuit alters.
rlc::CircuitParameters DefaultCircuit() { return rlc::ReadCircuitParameters(rlc::DefaultTexts()); }

// The measured circuit: a larger R and another C than the fields', read with 1 % noise.
rlc::CircuitParameters MeasuredCircuit()
{
    rlc::CircuitParameters c = DefaultCircuit();
    c.R = 33.0;
    c.C = 1.1e-5;
    return c;
}

rlc::FitMeasurements ResonanceTable()
{
    rlc::FitMeasurements m;
    // The fixed seed gives the same noise at each call, so the model and the fit benchmark work on
    // identical tables.
    std::mt19937_64 random(1);
    std::normal_distribution<double> noise;
    for (int i = 0; i < 50; ++i) {
        rlc::CircuitParameters c = MeasuredCircuit();
        // Spaced by a constant factor, 15^(1/49) or about 1.057: i = 0 gives 40 Hz and i = 49
        // gives 600 Hz. The divisor must be floating point, as i / 49 in integers would be 0 up to
        // the last point.
        c.f = 40.0 * std::pow(15.0, i / 49.0);
        m.x.push_back(c.f);
        // The noise scales with the peak: a draw of +2 reads 2 % high at whatever size the peak
        // has.
        m.y.push_back(rlc::ExactSteadyStatePeak(c) * (1.0 + 0.01 * noise(random)));
    }
    return m;
}

rlc::FitMeasurements Waveform()
{
    rlc::FitMeasurements m;
    // Marks x as times and y as currents, where ResonanceTable stores frequencies and peaks.
    m.waveform = true;
    const rlc::CircuitParameters c = MeasuredCircuit();
    const rlc::ExactSolution solution(c);
    std::mt19937_64 random(1);
    std::normal_distribution<double> noise;
    for (int i = 0; i < 10'000; ++i) {
        // Two periods at 5,000 samples each: i = 5,000 falls on 1 / f, and i = 9,999 stops one
        // step short of 2 / f.
        const double t = 2.0 * i / (10'000 * c.f);
        m.x.push_back(t);
        // The current is read 1 ms later than the time stored with it, which is the shift the fit
        // has to find. The noise here is absolute, with a deviation of 0.005 whatever the current.
        m.y.push_back(solution.SteadyStateAt(t + 1e-3).iserie + 0.005 * noise(random));
    }
    return m;
}

rlc::FitSetup RandC()
{
    rlc::FitSetup setup;
    setup.circuit = DefaultCircuit();
    // The second and fourth flags free R and C; the values they start from are the defaults, not
    // the measured ones.
    setup.free = {false, true, false, true};
    return setup;
}

void BM_ModelResonanceTable(benchmark::State& state)
{
    const rlc::FitMeasurements m = ResonanceTable();
    const rlc::FitSetup setup = RandC();
    // One iteration is one pass over all 50 points, so a ratio of 30 means that a fit costs as
    // much as 30 passes.
    for (auto _ : state)
        for (const double f : m.x)
            benchmark::DoNotOptimize(rlc::FitModelAt(m, setup, setup.circuit, f));
}

void BM_FitResonanceTable(benchmark::State& state)
{
    const rlc::FitMeasurements m = ResonanceTable();
    const rlc::FitSetup setup = RandC();
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::FitCircuit(m, setup));
}

void BM_ModelWaveform(benchmark::State& state)
{
    const rlc::FitMeasurements m = Waveform();
    // Built once outside the timed loop, so an iteration holds the 10,000 evaluations alone.
    const rlc::ExactSolution solution(DefaultCircuit());
    for (auto _ : state)
        for (const double t : m.x)
            benchmark::DoNotOptimize(solution.SteadyStateAt(t).iserie);
}

void BM_FitWaveform(benchmark::State& state)
{
    const rlc::FitMeasurements m = Waveform();
    const rlc::FitSetup setup = RandC();
    for (auto _ : state)
        benchmark::DoNotOptimize(rlc::FitCircuit(m, setup));
}

// With aggregates only, the reporter is handed no single repetitions and takes the median of the
// five.
BENCHMARK(BM_ModelResonanceTable)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FitResonanceTable)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ModelWaveform)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FitWaveform)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The names must match the registered functions exactly, since the reporter looks its times up
    // by them.
    rlc::bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_FitResonanceTable", "BM_ModelResonanceTable"}, {"BM_FitWaveform", "BM_ModelWaveform"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
