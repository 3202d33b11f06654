/*
 * Exercises the resonance sweep from a single point up to the analysis of a whole curve. The
 * stepping tests take as reference a direct run of the stepper at the same frequency, or the same
 * sweep with other settings, and compare bit patterns, so the way the work is divided must not
 * change a result. The worker tests watch the progress callback for its thread, its counts and
 * cancelling, and the memory tests replace the probe of available memory to make the sweep refuse.
 * The rest check the generated frequencies and what AnalyseResonance reads from a sweep: peak,
 * band edges, sub-resonances and faulted ranges.
 */
#include "analysis/resonance_sweep.h"

#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "simulation/exact_solution.h"
#include "core/fault.h"
#include "simulation/period_stepper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::FaultKind;
using rlc::PointFault;
using rlc::SweepPoint;
using rlc::testing_support::DefaultParameters;
using rlc::testing_support::ExpectFault;
using rlc::testing_support::MemoryProbeGuard;

// The defaults with another R, N and NP: the few samples keep the stepping cheap where only the exact curve matters.
CircuitParameters Circuit(double R, std::int32_t N, std::int32_t NP)
{
    // NP = 0 and a negative R are passed through unchanged, as some tests need them. f stays the
    // default's, because the sweep takes its frequencies separately.
    CircuitParameters p = DefaultParameters();
    p.R = R;
    p.N = N;
    p.NP = NP;
    return p;
}

double Fris(const CircuitParameters& p) { return rlc::ComputeResonance(p).fris; }

// What a compute command at f shows: its peak, or the fault that stops it.
struct ComputeOutcome {
    // After ComputeCommandAt exactly one of the two is set, so comparing both with a sweep point
    // also catches a point that has a peak where a fault is due.
    std::optional<double> peak;
    std::optional<PointFault> fault;
};

// Runs the steps in a fixed order and keeps the first fault raised. The order matters: a circuit
// that fails in more than one step is reported with the fault of the earliest. p is a copy, so
// setting f leaves the caller's circuit alone.
ComputeOutcome ComputeCommandAt(CircuitParameters p, double f)
{
    p.f = f;
    ComputeOutcome outcome;
    try {
        const double dt = rlc::ComputeTimeStep(p);
        // Called for the faults it raises; the figures themselves are not needed here.
        rlc::ComputeResonance(p);
        rlc::SampleBuffers buffers;
        outcome.peak = rlc::RunSteadyState(p, dt, buffers);
    } catch (const rlc::Fault& fault) {
        outcome.fault = PointFault{fault.kind(), fault.what()};
    }
    return outcome;
}

// Bit patterns are stricter than ==, which takes 0.0 and -0.0 as equal and never finds a NaN equal
// to itself. An empty value stays empty and so differs from any number.
std::optional<std::uint64_t> Bits(const std::optional<double>& value)
{
    return value ? std::optional(std::bit_cast<std::uint64_t>(*value)) : std::nullopt;
}

// Uses EXPECT throughout, so one differing field doesn't hide the others. k serves the failure
// message alone.
void ExpectSameBits(const SweepPoint& actual, const SweepPoint& expected, std::size_t k)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(actual.f), std::bit_cast<std::uint64_t>(expected.f)) << "point " << k;
    EXPECT_EQ(Bits(actual.simulated), Bits(expected.simulated)) << "point " << k;
    EXPECT_EQ(actual.simulatedFault, expected.simulatedFault) << "point " << k;
    EXPECT_EQ(Bits(actual.exact), Bits(expected.exact)) << "point " << k;
    EXPECT_EQ(actual.exactFault, expected.exactFault) << "point " << k;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(actual.firstHarmonic), std::bit_cast<std::uint64_t>(expected.firstHarmonic))
        << "point " << k;
}

// ---- Each point is what a compute command at its f shows.

struct PointCase {
    const char* name;
    CircuitParameters parameters;
    double f;
    std::optional<FaultKind> fault; // the kind the compute command stops with, if it does
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PointCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class SweepPointMatchesComputeCommand : public testing::TestWithParam<PointCase> {};

TEST_P(SweepPointMatchesComputeCommand, BitForBitOrWithTheSameFault)
{
    const PointCase& c = GetParam();
    const ComputeOutcome expected = ComputeCommandAt(c.parameters, c.f);
    // Checks the table row itself before the sweep is looked at, and makes the dereference of
    // expected.fault below valid.
    ASSERT_EQ(expected.fault.has_value(), c.fault.has_value()) << (expected.fault ? expected.fault->message : "");
    if (c.fault) {
        EXPECT_EQ(expected.fault->kind, *c.fault);
    }

    // A sweep of one frequency on one worker, the plainest way to reach a point.
    const double frequencies[] = {c.f};
    const rlc::ResonanceSweep sweep = rlc::RunResonanceSweep(c.parameters, frequencies, 1);
    ASSERT_EQ(sweep.points.size(), 1u);
    const SweepPoint& point = sweep.points[0];
    EXPECT_EQ(point.f, c.f);
    EXPECT_EQ(Bits(point.simulated), Bits(expected.peak));
    EXPECT_EQ(point.simulatedFault, expected.fault);

    // The exact side is judged apart from the simulated one, since each has its own value and
    // fault: an unstable simulation can stand beside a valid exact peak.
    CircuitParameters at = c.parameters;
    at.f = c.f;
    // When the exact solution throws, control leaves before the second check, and the handler
    // requires the point to hold no value and the same kind and message.
    try {
        EXPECT_EQ(Bits(point.exact), Bits(rlc::ExactSteadyStatePeak(at)));
        EXPECT_FALSE(point.exactFault);
    } catch (const rlc::Fault& fault) {
        EXPECT_FALSE(point.exact);
        EXPECT_EQ(point.exactFault, (PointFault{fault.kind(), fault.what()}));
    }

    // The first harmonic's amplitude is 2E/(πR) at fris and falls with detuning. For the defaults,
    // with Qris = 4, at ten times fris: detuning is 10 - 0.1 = 9.9, times 4 is 39.6, so the
    // amplitude is about 39.6 times smaller than at fris. The absolute value covers the row with
    // negative R.
    const rlc::ResonanceFigures r = rlc::ComputeResonance(c.parameters);
    const double detuning = c.f / r.fris - r.fris / c.f;
    const double firstHarmonic =
        std::abs(2.0 * c.parameters.E / (std::numbers::pi * c.parameters.R)) / std::sqrt(1.0 + std::pow(r.Qris * detuning, 2));
    // The tolerance is relative. At f = 1e-310 the term fris/f overflows to infinity, the expected
    // amplitude becomes 0 and the tolerance with it, so the point must then give exactly 0.
    EXPECT_NEAR(point.firstHarmonic, firstHarmonic, 1e-12 * firstHarmonic);
}

// The rows that fault reach different kinds on purpose of their numbers: at f = 1e-310 the period
// would be 1e310 s, above the largest double of about 1.8e308, which gives Overflow, while N = 0
// gives DivisionByZero.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, SweepPointMatchesComputeCommand,
    testing::Values(PointCase{"DefaultsAtTheirOwnFrequency", DefaultParameters(), 159.0, std::nullopt},
                    PointCase{"DefaultsAtTheThirdSubResonance", DefaultParameters(), 53.0, std::nullopt},
                    PointCase{"DefaultsTenTimesAboveResonance", DefaultParameters(), 1591.5, std::nullopt},
                    PointCase{"FewSamplesAreUnstable", Circuit(25.0, 20, 10), 159.0, FaultKind::Unstable},
                    PointCase{"StepTooLongIsUnstable", Circuit(2.0, 100, 1), 20.0, FaultKind::Unstable},
                    PointCase{"NoSamplesDividesByZero", Circuit(25.0, 0, 1), 159.0, FaultKind::DivisionByZero},
                    PointCase{"TimeStepBeyondDouble", Circuit(25.0, 100, 1), 1e-310, FaultKind::Overflow},
                    PointCase{"NegativeResistanceIsNeverStable", Circuit(-25.0, 100, 1), 159.0, FaultKind::Unstable}),
    [](const auto& row) { return std::string(row.param.name); });

// Several points share one loop, each in its own lane: every lane must end with the stepper's own bits.
class SideBySideStepping : public testing::TestWithParam<std::int32_t> {};

TEST_P(SideBySideStepping, EachPointAsRunSteadyStateGivesIt)
{
    // Nine points don't divide evenly over four lanes, so groups that are not full are met as
    // well.
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(20.0, 2000.0, 9);
    // Diverging, growing, settling into a repeat and still settling: R = 2 is unstable at low f, R = 25 settles.
    for (const auto& [R, NP] : {std::pair{2.0, 1}, std::pair{25.0, 3}}) {
        const CircuitParameters p = Circuit(R, GetParam(), NP);
        const rlc::ResonanceSweep sweep = rlc::RunResonanceSweep(p, frequencies, 2);
        // The same sweep with the fifth argument false, where FirstRepeatStepping passes true.
        const rlc::ResonanceSweep apart = rlc::detail::RunResonanceSweep(p, frequencies, 2, {}, false);
        for (std::size_t k = 0; k < frequencies.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "R = " << R << ", NP = " << NP << ", f = " << frequencies[k]);
            // The sweep is held to the stepper's own result, and apart is then held to the sweep,
            // so agreement of the two ties all three together.
            const ComputeOutcome expected = ComputeCommandAt(p, frequencies[k]);
            EXPECT_EQ(Bits(sweep.points[k].simulated), Bits(expected.peak));
            EXPECT_EQ(sweep.points[k].simulatedFault, expected.fault);
            ExpectSameBits(apart.points[k], sweep.points[k], k);
        }
    }
}

// Odd and even sample counts, from as few as three a period up to a thousand.
INSTANTIATE_TEST_SUITE_P(SamplesPerPeriod, SideBySideStepping, testing::Values(3, 4, 5, 7, 20, 101, 1000),
                         [](const auto& row) { return "N" + std::to_string(row.param); });

// Stopping each point at its first repeated period-start state gives the bits of Brent's later repeat, whatever the
// circuit: fixed points, cycles, points still settling at the end, growing and diverging ones.
struct SweptCircuit {
    const char* name;
    double R;
    std::int32_t N, NP;
};

class FirstRepeatStepping : public testing::TestWithParam<SweptCircuit> {};

// Runs one circuit three times over two decades about its fris, differing just in how a repeat is
// looked for, and requires identical points. Faults are compared too, so a diverging point must
// stop with the same message each time.
TEST_P(FirstRepeatStepping, GivesThePointsOfBrentsMethod)
{
    const SweptCircuit& c = GetParam();
    const CircuitParameters p = Circuit(c.R, c.N, c.NP);
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(Fris(p) / 10.0, Fris(p) * 10.0, 40);
    const rlc::ResonanceSweep first = rlc::RunResonanceSweep(p, frequencies, 1);
    // The last argument tells the runs apart: 0 for the reference by Brent's method, 7 for few,
    // and left at its default in the public call above.
    const rlc::ResonanceSweep brent = rlc::detail::RunResonanceSweep(p, frequencies, 1, {}, true, 0);
    const rlc::ResonanceSweep few = rlc::detail::RunResonanceSweep(p, frequencies, 1, {}, true, 7);
    std::size_t simulated = 0;
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
        ExpectSameBits(brent.points[k], first.points[k], k);
        ExpectSameBits(brent.points[k], few.points[k], k);
        // Adds 1 for a point with a value and 0 for a faulted one.
        simulated += first.points[k].simulated.has_value();
    }
    // Without this a circuit whose points all faulted would pass without a single peak having been
    // compared.
    EXPECT_GT(simulated, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Circuits, FirstRepeatStepping,
    testing::Values(SweptCircuit{"Defaults", 25.0, 1000, 10}, SweptCircuit{"LowDamping", 5.0, 200, 10},
                    SweptCircuit{"HeavyDamping", 100.0, 100, 3}, SweptCircuit{"StillSettling", 0.7, 100, 2},
                    SweptCircuit{"GrowingAndDiverging", 2.0, 100, 1}, SweptCircuit{"OddN", 15.0, 1001, 10},
                    SweptCircuit{"ThreeSamples", 25.0, 3, 10}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RunResonanceSweep, ResonanceFaultsStopTheSweepBeforeAnyPoint)
{
    // One bad value in each triple, in the order R, C, L: no resistance, a negative inductance, no
    // capacitance.
    for (const auto& [R, C, L] : {std::tuple{0.0, 1e-5, 0.1}, std::tuple{25.0, 1e-5, -0.1}, std::tuple{25.0, 0.0, 0.1}}) {
        CircuitParameters p = Circuit(R, 100, 1);
        p.C = C;
        p.L = L;
        std::optional<rlc::Fault> expected;
        // The expected fault is taken from ComputeResonance rather than written out, so the test
        // holds the sweep to passing it on with kind and message unchanged, whatever the wording.
        try {
            rlc::ComputeResonance(p);
        } catch (const rlc::Fault& fault) {
            expected = fault;
        }
        // A circuit that raised nothing would leave expected empty, and the dereference below
        // would be undefined.
        ASSERT_TRUE(expected);
        const double frequencies[] = {100.0, 200.0};
        ExpectFault([&] { rlc::RunResonanceSweep(p, frequencies, 2); }, expected->kind(), expected->what());
    }
}

TEST(RunResonanceSweep, RefusesFrequenciesNotPositiveFiniteAndRising)
{
    // Each list breaks one rule: a zero, a negative value, a falling pair, an infinity. The list
    // holding just -1.0 shows that a single frequency is checked as well, and the 100.0 ahead of
    // the others that the check goes beyond the first entry.
    for (const std::vector<double>& frequencies :
         {std::vector<double>{100.0, 0.0}, std::vector<double>{-1.0}, std::vector<double>{200.0, 100.0},
          std::vector<double>{100.0, std::numeric_limits<double>::infinity()}})
        ExpectFault([&] { rlc::RunResonanceSweep(DefaultParameters(), frequencies, 2); }, FaultKind::InvalidArgument,
                    "Argomento non valido nelle frequenze della curva di risonanza");
}

// ---- Workers, progress and cancelling.

TEST(RunResonanceSweep, SameBitsForAnyWorkerCount)
{
    // Unstable below about 250 Hz with these N: overflowing points, growing points and settled ones.
    const CircuitParameters p = Circuit(2.0, 100, 1);
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(20.0, 2000.0, 24);
    const rlc::ResonanceSweep one = rlc::RunResonanceSweep(p, frequencies, 1);
    // The two ends confirm that the range really holds both faulted and settled points; otherwise
    // the comparison would cover less than it claims.
    ASSERT_TRUE(one.points.front().simulatedFault);
    ASSERT_TRUE(one.points.back().simulated);
    // Seven doesn't divide the 24 points and 64 exceeds them, so uneven shares and more workers
    // than points are both covered.
    for (const unsigned workers : {2u, 7u, 64u, rlc::DefaultWorkerCount()}) {
        SCOPED_TRACE(workers);
        const rlc::ResonanceSweep many = rlc::RunResonanceSweep(p, frequencies, workers);
        EXPECT_EQ(many.parameters, p);
        EXPECT_EQ(many.resonance, one.resonance);
        // Stops here on a wrong size, since the loop indexes both vectors.
        ASSERT_EQ(many.points.size(), one.points.size());
        for (std::size_t k = 0; k < one.points.size(); ++k)
            ExpectSameBits(many.points[k], one.points[k], k);
    }
}

// One worker runs on the calling thread, more on threads of their own: both ways are tested.
class SweepWorkers : public testing::TestWithParam<unsigned> {};

// Gathers each call's arguments and thread, then checks them once the sweep has returned. The
// vector has no lock: it relies on the calls coming from this thread, which is the very thing
// elsewhere records.
TEST_P(SweepWorkers, ProgressCountsPointsOnTheCallingThread)
{
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(20.0, 2000.0, 30);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::pair<double, std::int64_t>> calls;
    bool elsewhere = false;
    rlc::RunResonanceSweep(Circuit(25.0, 100, 1), frequencies, GetParam(), [&](double done, std::int64_t total) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        calls.emplace_back(done, total);
        return true;
    });
    EXPECT_FALSE(elsewhere);
    ASSERT_FALSE(calls.empty());
    for (std::size_t k = 0; k < calls.size(); ++k) {
        // The total is the number of points from the first call on; it doesn't grow as the work
        // goes.
        EXPECT_EQ(calls[k].second, 30);
        if (k > 0) {
            // Done may repeat between calls but must never fall.
            EXPECT_GE(calls[k].first, calls[k - 1].first);
        }
    }
    // The last call has to report completion, exactly 30 and not a value just short of it.
    EXPECT_EQ(calls.back().first, 30.0);
}

TEST_P(SweepWorkers, CancelMidSweepRaisesCancelledAndAsksNoMore)
{
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(50.0, 500.0, 200);
    int calls = 0;
    EXPECT_THROW(rlc::RunResonanceSweep(DefaultParameters(), frequencies, GetParam(),
                                        [&](double, std::int64_t) {
                                            ++calls;
                                            return false;
                                        }),
                 rlc::Cancelled);
    // The first answer is already false, so a second call would mean that the sweep kept asking
    // after it had been told to stop.
    EXPECT_EQ(calls, 1);
}

TEST_P(SweepWorkers, CancelStopsPointsUnderWay)
{
    // A billion steps a point with no repeating period to skip: only a cancel inside the stepping ends this soon.
    const std::vector<double> frequencies = {150.0, 160.0, 170.0};
    std::atomic<int> calls = 0;
    EXPECT_THROW(rlc::RunResonanceSweep(Circuit(0.25, 100000, 100), frequencies, GetParam(),
                                        [&](double done, std::int64_t) {
                                            // No point may have finished yet, so the cancel must
                                            // have reached the stepping itself.
                                            EXPECT_EQ(done, 0.0);
                                            // The first two calls return true and the third false,
                                            // so polling has to go on during the stepping for the
                                            // count to reach 3.
                                            return ++calls < 3;
                                        }),
                 rlc::Cancelled);
    EXPECT_EQ(calls, 3);
}

TEST_P(SweepWorkers, CancelStopsPointsUnderWayInTheLanes)
{
    // The same at an N the four lanes step side by side, with points enough to fill them: the lanes' own polls end it.
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(150.0, 170.0, 8);
    std::atomic<int> calls = 0;
    EXPECT_THROW(rlc::RunResonanceSweep(Circuit(0.25, 65536, 100), frequencies, GetParam(),
                                        [&](double done, std::int64_t) {
                                            EXPECT_EQ(done, 0.0);
                                            return ++calls < 3;
                                        }),
                 rlc::Cancelled);
    EXPECT_EQ(calls, 3);
}

// The number goes first in the name, giving 1Workers and 3Workers.
INSTANTIATE_TEST_SUITE_P(Counts, SweepWorkers, testing::Values(1u, 3u),
                         [](const auto& row) { return std::to_string(row.param) + "Workers"; });

TEST(RunResonanceSweep, MemoryGuardCountsEveryWorkersBuffersBeforeAnyStarts)
{
    // One worker's buffers of N = 100000 take 3.2 MB, eight take 25.6 MB: 16 MiB lets three quarters, 12 MiB, be used.
    std::atomic<int> probes = 0;
    // Each question about free memory is counted and gets the same answer, 16 MiB, so the outcome
    // doesn't depend on the machine.
    const MemoryProbeGuard guard(rlc::AvailableMemoryProbe([&probes]() -> std::optional<std::uint64_t> {
        ++probes;
        return std::uint64_t{16} << 20;
    }));
    const CircuitParameters p = Circuit(25.0, 100000, 0);
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(100.0, 200.0, 8);
    // Reset after the guard is in place, so that the count covers the sweep's own questions.
    probes = 0;
    // Eight workers need 25.6 million bytes, which is 24.4 MiB and is reported rounded up as 25.
    // That is over the 12 MiB limit, although each worker's 3.2 MB would pass if judged alone.
    ExpectFault([&] { rlc::RunResonanceSweep(p, frequencies, 8); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per la curva di risonanza (i vettori dei campioni di 8 thread e 8 punti): servono 25 MiB",
                "(N = 100000). Ridurre N, i thread o i punti.");
    EXPECT_EQ(probes, 1) << "a worker reallocated its buffers before the sweep was refused";

    // The same circuit and frequencies fit with one worker, so the refusal above came from the
    // number of workers.
    const rlc::ResonanceSweep sweep = rlc::RunResonanceSweep(p, frequencies, 1);
    for (const SweepPoint& point : sweep.points)
        EXPECT_EQ(point.simulated, 0.0); // no period runs with NP = 0
}

TEST(RunResonanceSweep, MemoryGuardCountsTheLanesBuffersAndStates)
{
    // N = 65536 in the four lanes: each worker's four sample buffers (2 MiB), and each lane's buffer of iserie (0.5 MiB)
    // with its period-start states (0.375 MiB), 5.5 MiB a worker, 11 MiB and a little for two: 12 MiB rounded up. 12 MiB
    // free lets 9 MiB be used, which the sample buffers alone would fit.
    const MemoryProbeGuard guard(std::uint64_t{12} << 20);
    const std::vector<double> frequencies = rlc::LogSpacedFrequencies(150.0, 170.0, 8);
    // Two workers' sample buffers come to 4 MiB, under the limit of 9. The refusal therefore
    // depends on the further 7 MiB of the lanes being counted.
    ExpectFault([&] { rlc::RunResonanceSweep(Circuit(25.0, 65536, 1), frequencies, 2); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per la curva di risonanza (i vettori dei campioni di 2 thread e 8 punti): servono 12 MiB",
                "(N = 65536). Ridurre N, i thread o i punti.");
}

// ---- Frequencies.

TEST(LogSpacedFrequencies, BothBoundsExactlyAndOneRatioBetweenNeighbours)
{
    // The bounds are a factor of 100 apart and 201 points make 200 steps, so neighbours differ by
    // 100^(1/200), about 1.0233. The middle point, 100 steps on, lies a factor of 10 above the
    // first: 159.
    const std::vector<double> f = rlc::LogSpacedFrequencies(15.9, 1590.0, 201);
    ASSERT_EQ(f.size(), 201u);
    // Both bounds are compared exactly, so neither may carry the rounding of a power or a
    // logarithm.
    EXPECT_EQ(f.front(), 15.9);
    EXPECT_EQ(f.back(), 1590.0);
    const double ratio = std::pow(100.0, 1.0 / 200.0);
    for (std::size_t k = 1; k < f.size(); ++k)
        EXPECT_NEAR(f[k] / f[k - 1], ratio, 1e-12) << k;
    EXPECT_NEAR(f[100], 159.0, 1e-9);

    // The ratio of these bounds, 1e600, doesn't fit a double, so a spacing worked out from to /
    // from would fail. The middle must still come out as 1.
    const std::vector<double> wide = rlc::LogSpacedFrequencies(1e-300, 1e300, 3);
    EXPECT_NEAR(wide[1], 1.0, 1e-12);
}

TEST(LogSpacedFrequencies, RefusesBoundsAndCounts)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A zero, a negative, an empty range, a reversed one and an infinite bound: each must be
    // refused with the same message.
    for (const auto& [from, to] : {std::pair{0.0, 10.0}, std::pair{-1.0, 10.0}, std::pair{10.0, 10.0},
                                   std::pair{20.0, 10.0}, std::pair{1.0, inf}})
        ExpectFault([&] { rlc::LogSpacedFrequencies(from, to, 10); }, FaultKind::InvalidArgument,
                    "Argomento non valido nei limiti della curva di risonanza");
    for (const std::int32_t count : {1, 0, -5})
        ExpectFault([&] { rlc::LogSpacedFrequencies(1.0, 10.0, count); }, FaultKind::InvalidArgument,
                    "Argomento non valido nei punti della curva di risonanza: ne servono almeno 2");
}

// ---- The analysis.

class HalfPowerBand : public testing::TestWithParam<double> {};

// Compares the analysis with the textbook figures of a series circuit: bandwidth R/(2πL), peak
// 2E/(πR) and the Q from the circuit's values. The match tightens as Q grows, so the tolerances
// are taken from Q rather than fixed.
TEST_P(HalfPowerBand, TendsToTheSeriesCircuitsBandwidthAtHighQ)
{
    const CircuitParameters p = Circuit(GetParam(), 4, 1);
    const rlc::ResonanceFigures r = rlc::ComputeResonance(p);
    // The 41 points lie about 0.24 % apart, near 0.39 Hz at fris. At R = 0.1 the whole band is
    // about 0.16 Hz wide, less than one step, so the edges can't be read off the points.
    const rlc::ResonanceSweep sweep =
        rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(r.fris / 1.05, r.fris * 1.05, 41), 4);
    const rlc::ResonanceAnalysis a = rlc::AnalyseResonance(sweep);
    ASSERT_TRUE(a.fPeak && a.exactPeak && a.f1.f && a.f2.f && a.measuredQ);
    // Near fris the fundamental carries nearly all: the band of a sinusoidally driven circuit, to about 1/Q².
    const double tolerance = 1.0 / (r.Qris * r.Qris);
    EXPECT_NEAR((*a.f2.f - *a.f1.f) / (p.R / (2.0 * std::numbers::pi * p.L)), 1.0, tolerance);
    EXPECT_NEAR(*a.measuredQ / r.Qris, 1.0, tolerance);
    EXPECT_NEAR(*a.fPeak / r.fris, 1.0, tolerance);
    // The peak gets the looser bound 4/Q, 0.08 at Q = 50, because the other harmonics of the
    // square wave add to the current at a rate that falls more slowly with Q.
    EXPECT_NEAR(*a.exactPeak / (2.0 * p.E / (std::numbers::pi * p.R)), 1.0, 4.0 / r.Qris);
    // The edges are where the exact curve crosses the level, not between two points.
    for (const double edge : {*a.f1.f, *a.f2.f}) {
        // Puts the edge back into the exact solution, which must there give the peak divided by
        // √2.
        CircuitParameters at = p;
        at.f = edge;
        EXPECT_NEAR(rlc::ExactSteadyStatePeak(at) / (*a.exactPeak / std::numbers::sqrt2), 1.0, 1e-9);
    }
}

// Named by Q = 100 / R, so 2.0, 0.5 and 0.1 become Q50, Q200 and Q1000. Rounding comes before the
// cast, which would otherwise cut a quotient just short of a whole number.
INSTANTIATE_TEST_SUITE_P(QualityFactors, HalfPowerBand, testing::Values(2.0, 0.5, 0.1),
                         [](const auto& row) { return "Q" + std::to_string(static_cast<int>(std::lround(100.0 / row.param))); });

TEST(AnalyseResonance, AnEdgeBeyondTheRangeIsSaidToBeSo)
{
    const CircuitParameters p = Circuit(0.5, 4, 1); // Qris = 200: the band is fris ± 0.25 %
    const double fris = Fris(p);
    // The range starts 0.1 % below fris, already inside the band, so the lower edge at about -0.25
    // % falls outside while the upper one is held.
    const rlc::ResonanceAnalysis a =
        rlc::AnalyseResonance(rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(fris * 0.999, fris * 1.05, 30), 2));
    EXPECT_FALSE(a.f1.f);
    EXPECT_TRUE(a.f1.beyondRange);
    EXPECT_TRUE(a.f2.f);
    EXPECT_FALSE(a.f2.beyondRange);
    // A measured Q needs both edges; with one missing it stays empty rather than resting on the
    // range's end.
    EXPECT_FALSE(a.measuredQ);
}

TEST(AnalyseResonance, ARangeThatMissesResonanceHasBothEdgesOnItsSide)
{
    const CircuitParameters p = Circuit(25.0, 4, 1);
    const double fris = Fris(p);
    const rlc::ResonanceAnalysis above =
        rlc::AnalyseResonance(rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(fris * 3, fris * 10, 10), 2));
    ASSERT_TRUE(above.fPeak);
    // The peak is found although the range starts at three times fris, so it isn't bounded by the
    // range. One percent leaves room for the maximum lying about 0.8 % below fris at this R.
    EXPECT_NEAR(*above.fPeak / fris, 1.0, 0.01);
    EXPECT_FALSE(above.f1.f || above.f2.f || above.measuredQ);
    // beyondRange with aboveRange false places an edge below the range's start. Both edges lie
    // there, and for the range under resonance further down both lie above its end.
    EXPECT_TRUE(above.f1.beyondRange && !above.f1.aboveRange);
    EXPECT_TRUE(above.f2.beyondRange && !above.f2.aboveRange);
    const rlc::ResonanceAnalysis below =
        rlc::AnalyseResonance(rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(fris / 10, fris / 3, 10), 2));
    EXPECT_TRUE(below.f1.beyondRange && below.f1.aboveRange);
    EXPECT_TRUE(below.f2.beyondRange && below.f2.aboveRange);
}

// The band is the exact curve's, wherever the range's own highest point lies: a range that ends below the maximum, or
// holds two points only, gives the edges it holds as the full range gives them.
struct BandRangeCase {
    const char* name;
    double from, to; // Hz
    std::int32_t points;
    // Whether the range contains the edge, which decides if its frequency or its beyondRange flag
    // is expected.
    bool f1Held, f2Held;
};

void PrintTo(const BandRangeCase& c, std::ostream* os) { *os << c.name; }

class BandOfAnyRange : public testing::TestWithParam<BandRangeCase> {};

// Sweeps one circuit over different ranges and expects the same peak and edges each time; a range
// may change which edges are reported, but not where they are.
TEST_P(BandOfAnyRange, HasTheEdgesOfTheWholeCurve)
{
    const BandRangeCase& c = GetParam();
    const CircuitParameters p = DefaultParameters();
    const rlc::ResonanceAnalysis a =
        rlc::AnalyseResonance(rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(c.from, c.to, c.points), 2));
    ASSERT_TRUE(a.fPeak && a.exactPeak);
    // The defaults' maximum, a little below fris, and the edges `--risonanza` prints: 1.3898E+02 Hz and 1.7893E+02 Hz.
    EXPECT_NEAR(*a.fPeak, 157.907, 0.001);
    EXPECT_NEAR(*a.exactPeak, 0.255004, 1e-6);
    // Presence is checked before the values, so the branches below follow what the analysis really
    // returned.
    EXPECT_EQ(a.f1.f.has_value(), c.f1Held);
    EXPECT_EQ(a.f2.f.has_value(), c.f2Held);
    if (a.f1.f)
        EXPECT_NEAR(*a.f1.f, 138.98, 0.005);
    else
        EXPECT_TRUE(a.f1.beyondRange);
    // A missing f2 must also be marked as above the range: the rows without it end at 150 and 170
    // Hz, short of 178.93.
    if (a.f2.f)
        EXPECT_NEAR(*a.f2.f, 178.93, 0.005);
    else
        EXPECT_TRUE(a.f2.beyondRange && a.f2.aboveRange);
    EXPECT_EQ(a.measuredQ.has_value(), c.f1Held && c.f2Held);
}

// Two points at 100 and 200 Hz never come near the maximum at 157.9, yet both edges are expected,
// as they lie between them. Starting at 165 Hz loses f1, at 138.98, and keeps f2.
INSTANTIATE_TEST_SUITE_P(
    Ranges, BandOfAnyRange,
    testing::Values(BandRangeCase{"Defaults", 15.915494309189533, 1591.5494309189533, 200, true, true},
                    BandRangeCase{"EndingBelowTheMaximum", 1.0, 150.0, 200, true, false},
                    BandRangeCase{"TwoPointsAroundTheMaximum", 100.0, 200.0, 2, true, true},
                    BandRangeCase{"EndingBetweenTheMaximumAndF2", 1.0, 170.0, 31, true, false},
                    BandRangeCase{"StartingAboveTheMaximum", 165.0, 1000.0, 50, false, true}),
    [](const auto& row) { return std::string(row.param.name); });

class SubResonances : public testing::TestWithParam<double> {};

TEST_P(SubResonances, WhereTheOddHarmonicsMeetFris)
{
    const CircuitParameters p = Circuit(GetParam(), 4, 1);
    const double fris = Fris(p);
    // From fris / 10 upwards the range takes in the odd harmonics 3, 5, 7 and 9; the first three
    // are required.
    const rlc::ResonanceAnalysis a =
        rlc::AnalyseResonance(rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(fris / 10, fris * 10, 200), 4));
    ASSERT_GE(a.subResonances.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const rlc::SubResonance& s = a.subResonances[k];
        // The list runs by rising harmonic, so by falling frequency: k = 0, 1, 2 stand for 3, 5,
        // 7, the first near 159.15 / 3 = 53 Hz.
        const std::int32_t n = static_cast<std::int32_t>(2 * k + 3);
        EXPECT_EQ(s.harmonic, n);
        EXPECT_NEAR(s.f / (fris / n), 1.0, 0.01) << n;
        // A maximum: a little to either side the exact peak is lower.
        for (const double side : {0.99, 1.01}) {
            CircuitParameters at = p;
            at.f = s.f * side;
            EXPECT_LT(rlc::ExactSteadyStatePeak(at), s.exact) << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(QualityFactors, SubResonances, testing::Values(25.0, 5.0),
                         [](const auto& row) { return "Q" + std::to_string(static_cast<int>(std::lround(100.0 / row.param))); });

// Follows a sweep whose low frequencies are unstable and checks that neighbouring faults of one
// kind are joined into a single range with its bounds, its message and whether it touches either
// end.
TEST(AnalyseResonance, FaultedRangesByKindWithWhereTheyLie)
{
    const CircuitParameters p = Circuit(2.0, 100, 1);
    const rlc::ResonanceSweep sweep = rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(20.0, 2000.0, 24), 4);
    const rlc::ResonanceAnalysis a = rlc::AnalyseResonance(sweep);
    // ASSERT, because the reference on the next line needs an element to exist.
    ASSERT_EQ(a.simulatedFaults.size(), 1u);
    const rlc::FaultedRange& range = a.simulatedFaults[0];
    EXPECT_EQ(range.first, 0u);
    EXPECT_TRUE(range.fromStart);
    EXPECT_FALSE(range.toEnd);
    EXPECT_EQ(range.kind, FaultKind::Unstable);
    EXPECT_EQ(range.fFrom, 20.0);
    EXPECT_EQ(range.message, sweep.points[0].simulatedFault->message);
    // Every point up to last must be faulted and none after it, so the range neither covers a good
    // point nor leaves a faulted one out.
    for (std::size_t k = 0; k < sweep.points.size(); ++k)
        EXPECT_EQ(sweep.points[k].simulatedFault.has_value(), k <= range.last) << k;
    EXPECT_EQ(range.fTo, sweep.points[range.last].f);
    // The instability belongs to the stepping; the exact solution has values at the same
    // frequencies.
    EXPECT_TRUE(a.exactFaults.empty());

    // With negative R the exact solution fails at each frequency. One range then touches both
    // ends, and with no exact curve left there is no peak to report.
    const rlc::ResonanceAnalysis negative =
        rlc::AnalyseResonance(rlc::RunResonanceSweep(Circuit(-25.0, 4, 1), rlc::LogSpacedFrequencies(100.0, 200.0, 5), 2));
    ASSERT_EQ(negative.exactFaults.size(), 1u);
    EXPECT_TRUE(negative.exactFaults[0].fromStart && negative.exactFaults[0].toEnd);
    EXPECT_FALSE(negative.fPeak);
}

} // namespace
