/*
 * Checks the fixed-step simulation of a switched circuit, from one period up to whole runs, mostly
 * by exact comparison instead of tolerances. A plain, bounds-checked transcription of the period
 * runs beside the stepper from the same zero state, and after a period the four buffers must agree
 * bit for bit. The steady-state run may jump ahead once the period-start state repeats, so its
 * buffers, peak and faults are held against runs that simulate period after period. The remaining
 * tests pin down fault messages, progress polling and cancelling, memory limits, and the copy,
 * move and equality behaviour of the sample buffers.
 */
#include "buffer_checks.h"
#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "core/number_text.h"
#include "simulation/period_cycle.h"
#include "simulation/period_stepper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::FaultKind;
using rlc::SampleBuffers;
using rlc::DefaultTexts;
using rlc::testing_support::BitDifference;
using rlc::testing_support::BufferDifference;
using rlc::testing_support::DefaultParameters;
using rlc::testing_support::ExpectFault;
using rlc::testing_support::MemoryProbeGuard;
using rlc::testing_support::ReferencePeak;

CircuitParameters DefaultsWithN(std::int32_t N)
{
    CircuitParameters p = DefaultParameters();
    p.N = N;
    return p;
}

// A buffer indexed with the statements' signed indices, each access checked against its bounds.
struct Samples : std::vector<double> {
    // Holds N + 2 zeros, indices 0 to N + 1, because the step at sample N still writes element N +
    // 1. N = 1000 gives 1002 elements, and N = -1 leaves only index 0.
    explicit Samples(std::int32_t N)
        : std::vector<double>(static_cast<std::size_t>(N + 2))
    {
    }
    // A negative j turns into a huge size_t, so the vector's own check throws for it as it does
    // for an index past the end.
    double& at(std::int64_t j) { return std::vector<double>::at(static_cast<std::size_t>(j)); }
    // Hides the vector's unchecked operator[], so both ways of writing an access are checked.
    double& operator[](std::int64_t j) { return at(j); }
};

// The period written out statement by statement with bounds-checked vectors: what the stepper must match bit for bit.
struct ReferencePeriod {
    // Kept between calls of Run: sample 1 as one period leaves it is where the next one starts, so
    // periods must be run in order on the same object.
    Samples e, iserie, vC, vL;
    // Set once and never overwritten. Run carries on with infinities and NaNs after it, where
    // rlc::SimulatePeriod throws a fault.
    std::optional<std::pair<std::int64_t, std::int64_t>> firstNonFinite; // period, sample

    explicit ReferencePeriod(std::int32_t N)
        : e(N), iserie(N), vC(N), vL(N)
    {
    }

    // Takes one period as two halves, the first at level p.E and the second at 0, then copies
    // sample N back to sample 1. The period number is used only to label firstNonFinite.
    void Run(const CircuitParameters& p, double dt, std::int64_t period)
    {
        const int N = p.N;
        // Halves round to the even neighbour, so odd N does not split evenly. N = 5 gives 2.5 and
        // 3.5, hence H1 = 2 and H2 = 4 with sample 3 in neither half; N = 3 gives 1.5 and 2.5,
        // hence H1 = H2 = 2, with sample 2 in both. Even N gives H2 = H1 + 1.
        const int H1 = rlc::RoundToLong(N / 2.0);
        const int H2 = rlc::RoundToLong(N / 2.0 + 1);
        // Everything for sample j + 1 is computed from values at sample j, so vL must be set
        // before iserie uses it. The grouping matters as well: (dt * x) / C and dt * (x / C) can
        // round differently, and the comparison is by bits.
        const auto step = [&](int j, double level) {
            e.at(j) = level;
            vL.at(j) = (e.at(j) - vC.at(j)) - p.R * iserie.at(j);
            vC.at(j + 1) = (dt * iserie.at(j)) / p.C + vC.at(j);
            iserie.at(j + 1) = (dt * vL.at(j)) / p.L + iserie.at(j);
            if (!firstNonFinite && !(std::isfinite(vL[j]) && std::isfinite(vC[j + 1]) && std::isfinite(iserie[j + 1])))
                firstNonFinite = {period, j};
        };
        for (int j = 1; j <= H1; ++j)
            step(j, p.E);
        // The second half restarts from the values at H1. For even N this replaces what the last
        // step of the first half wrote at H1 + 1, so that step leaves no trace in iserie or vC.
        iserie.at(H2) = iserie.at(H1);
        vC.at(H2) = vC.at(H1);
        vL.at(H2) = vL.at(H1);
        for (int j = H2; j <= N; ++j)
            step(j, 0.0);
        // The next period starts from sample N, not from the N + 1 values the last step wrote.
        // Those stay in the buffers and are compared, but feed nothing further.
        iserie.at(1) = iserie.at(N);
        vC.at(1) = vC.at(N);
        vL.at(1) = vL.at(N);
    }
};

// Bit patterns, so that -0.0 differs from 0.0 and a NaN equals itself; fatal, so that a loop can stop at the first.
void ExpectSameBuffers(const SampleBuffers& b, const ReferencePeriod& r)
{
    // The four differences are joined before the check, so one failure reports every buffer that
    // differs and not just the first.
    ASSERT_EQ(BitDifference(b.e(), r.e, "e") + BitDifference(b.iserie(), r.iserie, "iserie") +
                  BitDifference(b.vC(), r.vC, "vC") + BitDifference(b.vL(), r.vL, "vL"),
              "");
}

void ExpectSameBuffers(const SampleBuffers& b, const SampleBuffers& expected)
{
    ASSERT_EQ(BufferDifference(b, expected), "");
}

// The run without any skip: SimulatePeriod period after period, stopping at the first fault.
struct FullRun {
    // After a fault these hold the unfinished period as far as it got, since nothing here restores
    // them.
    SampleBuffers buffers;
    std::int64_t periods = 0; // finished
    std::optional<rlc::Fault> fault;

    FullRun(const CircuitParameters& p, double dt, std::int64_t total)
    {
        buffers.Reallocate(p.N);
        try {
            while (periods < total) {
                // The count goes up only after the call returns, so a fault in period 447 leaves
                // periods at 446.
                rlc::SimulatePeriod(p, dt, buffers, periods + 1);
                ++periods;
            }
        } catch (const rlc::Fault& f) {
            fault = f;
        }
    }
};

// The kind and the whole message, not only its start.
void ExpectSameFault(const std::function<void()>& action, const rlc::Fault& expected)
{
    try {
        action();
        ADD_FAILURE() << "no fault, expected: " << expected.what();
    } catch (const rlc::Fault& f) {
        EXPECT_EQ(f.kind(), expected.kind()) << f.what();
        EXPECT_EQ(std::string(f.what()), std::string(expected.what()));
    }
}

class SimulatePeriodMatchesTheStatements : public testing::TestWithParam<std::int32_t> {};

// Both sides start from zeros and advance together, each carrying its own state. Comparing after
// each period makes the first mismatch name the period that caused it, before later periods spread
// the error.
TEST_P(SimulatePeriodMatchesTheStatements, BitForBit)
{
    const CircuitParameters p = DefaultsWithN(GetParam());
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    b.Reallocate(p.N);
    ReferencePeriod r(p.N);
    for (int k = 1; k <= 30; ++k) {
        rlc::SimulatePeriod(p, dt, b, k);
        r.Run(p, dt, k);
        ExpectSameBuffers(b, r);
        if (HasFatalFailure())
            return;
    }
}

// The sizes cover each way the halves can meet: no step at all (1), a sample in neither half (5),
// a sample in both (3, 7, 999) and adjacent halves (the even ones).
INSTANTIATE_TEST_SUITE_P(N, SimulatePeriodMatchesTheStatements, testing::Values(1, 2, 3, 4, 5, 6, 7, 10, 999, 1000),
                         [](const auto& row) { return "N" + std::to_string(row.param); });

TEST(RunSteadyState, DefaultPeakIsBitwiseTheStatementsAndShowsAsInTheWindow)
{
    const CircuitParameters p = DefaultParameters();
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    const double peak = rlc::RunSteadyState(p, dt, b);
    ReferencePeriod r(p.N);
    for (int k = 1; k <= 100 * p.NP; ++k)
        r.Run(p, dt, k);
    ExpectSameBuffers(b, r);
    // The returned peak must be the one found in the final buffers, so a caller may use either.
    EXPECT_EQ(peak, rlc::FindPeakCurrent(b, p.N));
    EXPECT_EQ(rlc::FormatNumber(peak, rlc::NumberFormat::Scientific2), "2.61E-01");
    // A wave that is at E for half the period and at 0 for the other half has a fundamental of
    // amplitude 2E/π. Divided by R this gives about 0.2546 for E = 10 and R = 25, just under the
    // simulated 0.261.
    EXPECT_GT(peak, 2.0 / 3.14159265358979 * p.E / p.R);
}

TEST(SimulatePeriod, FirstStepFromRest)
{
    const CircuitParameters p = DefaultParameters();
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    b.Reallocate(p.N);
    rlc::SimulatePeriod(p, dt, b, 1);
    // The step to sample 2 uses iserie[1], which is still zero, so vC starts to move one step
    // later than iserie.
    EXPECT_EQ(b.vC()[2], 0.0);
    // Written with the same operations in the same order as the period's statement, zeros
    // included, so that exact equality can be asked for.
    EXPECT_EQ(b.iserie()[2], (dt * ((p.E - 0.0) - p.R * 0.0)) / p.L + 0.0);
    EXPECT_EQ(b.e()[1], p.E);
    EXPECT_EQ(b.e()[static_cast<std::size_t>(p.N)], 0.0);
}

TEST(SimulatePeriod, OddNLeavesTheMiddleSampleOfTheHighHalf)
{
    const CircuitParameters p = DefaultsWithN(5); // H1 = 2, H2 = 4
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    b.Reallocate(p.N);
    rlc::SimulatePeriod(p, dt, b, 1);
    // The step at sample 2 writes iserie[3] and vC[3], but no step runs at sample 3 itself, so its
    // e and vL keep the zeros from Reallocate.
    EXPECT_EQ(b.e()[3], 0.0);
    EXPECT_EQ(b.vL()[3], 0.0);
    EXPECT_NE(b.iserie()[3], 0.0);
    // Sample 4 is H2 and gets its iserie from sample 2, which is H1. The step at 4 then writes
    // only iserie[5] and leaves this value alone.
    EXPECT_EQ(b.iserie()[4], b.iserie()[2]);
}

struct RestCase {
    const char* name;
    std::int32_t N;
    double E;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing parameter by its name
// instead of as raw bytes.
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class RunStaysAtRest : public testing::TestWithParam<RestCase> {};

// The current stays zero for a different reason in each case. N = 1 takes no step. N = 2 takes one
// step at level E, but the copy from sample 1 to sample 2 wipes out its result. With E = 0 nothing
// drives the circuit.
TEST_P(RunStaysAtRest, WithAZeroPeak)
{
    CircuitParameters p = DefaultsWithN(GetParam().N);
    p.E = GetParam().E;
    SampleBuffers b;
    EXPECT_EQ(rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b), 0.0);
    for (std::size_t j = 0; j < b.size(); ++j)
        EXPECT_EQ(b.iserie()[j], 0.0) << j;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunStaysAtRest,
                         testing::Values(RestCase{"N1", 1, 10.0}, RestCase{"N2", 2, 10.0}, RestCase{"ZeroE", 1000, 0.0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RunSteadyState, NThreeMakesOneStepEachHalfAndDivergesSoTheRunIsRefused)
{
    const CircuitParameters p = DefaultsWithN(3);
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    b.Reallocate(3);
    rlc::SimulatePeriod(p, dt, b, 1);
    EXPECT_EQ(b.e()[2], 0.0); // H1 = H2 = 2: the low half rewrites sample 2
    EXPECT_EQ(b.e()[1], p.E);

    ReferencePeriod r(3);
    // Runs the reference until a value stops being finite, which shows that the refusal below
    // concerns a run that really would overflow within its 1000 periods.
    for (std::int64_t k = 1; !r.firstNonFinite; ++k)
        r.Run(p, dt, k);
    ASSERT_LT(r.firstNonFinite->first, 1000); // the thousand periods would overflow
    // The limit in the message follows from its own numbers: 3 × 2.0964E-03 s is a period of about
    // 6.289E-03 s. Split into 25 steps it gives 2.516E-04 s, still above 2.5000E-04 s; split into
    // 26 it gives 2.419E-04 s, which is below.
    ExpectFault([&] { rlc::RunSteadyState(p, dt, b); }, FaultKind::Unstable,
                "Simulazione instabile con N = 3: il passo dt = 2.0964E-03 s supera R × C = 2.5000E-04 s: ogni passo"
                " amplifica la corrente invece di smorzarla e la simulazione cresce senza limite, qualunque sia NP;"
                " usare N ≥ 26.");
}

// The same circuit that the steady-state run refuses is accepted here: ten periods grow without
// reaching an overflow, and each must have a larger peak than the one before.
TEST(RunTransient, NThreeFinishesTenGrowingPeriods)
{
    const CircuitParameters p = DefaultsWithN(3);
    SampleBuffers b;
    std::vector<double> peaks;
    const auto last = rlc::RunTransient(p, rlc::ComputeTimeStep(p), b,
                                        [&](std::int32_t k, double peak) {
                                            EXPECT_EQ(k, static_cast<std::int32_t>(peaks.size()) + 1);
                                            peaks.push_back(peak);
                                        });
    ASSERT_EQ(peaks.size(), 10u);
    EXPECT_EQ(last, peaks.back());
    for (std::size_t k = 1; k < peaks.size(); ++k)
        EXPECT_GT(peaks[k], peaks[k - 1]) << k;
}

TEST(RunTransient, EachPeriodReportsItsOwnPeak)
{
    const CircuitParameters p = DefaultParameters();
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    ReferencePeriod r(p.N);
    // The callback runs after a period is complete and before the next one begins, so it can
    // compare the live buffers and move the reference on by exactly one period.
    rlc::RunTransient(p, dt, b, [&](std::int32_t k, double peak) {
        r.Run(p, dt, k);
        ExpectSameBuffers(b, r);
        EXPECT_EQ(peak, rlc::FindPeakCurrent(b, p.N));
    });
}

// With no periods to run, the steady-state run still sizes the buffers (1000 + 2 elements) and
// finds a peak of 0 in them. The transient run has no last period, so it returns nullopt and never
// calls back.
TEST(Runs, NPZero)
{
    CircuitParameters p = DefaultParameters();
    p.NP = 0;
    SampleBuffers b;
    EXPECT_EQ(rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b), 0.0);
    bool called = false;
    EXPECT_EQ(rlc::RunTransient(p, rlc::ComputeTimeStep(p), b, [&](auto, auto) { called = true; }), std::nullopt);
    EXPECT_FALSE(called);
    EXPECT_EQ(b.size(), 1002u);
}

TEST(Runs, NMinusOneReadsOutsideTheBuffers)
{
    CircuitParameters p = DefaultsWithN(-1);
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    // With N = -1 both halves are empty and H1 = H2 = 0, so the first access outside the single
    // element is the closing copy from sample N, which reads iserie[-1].
    ExpectFault([&] { rlc::RunSteadyState(p, dt, b); }, FaultKind::SubscriptOutOfRange,
                "Indice fuori dall'intervallo nel periodo 1: iserie[-1] non esiste, gli indici vanno da 0 a 0");
    p.NP = 0;
    // Without periods the steady-state run goes on to the peak search, which fails at iserie[1].
    // The transient run makes no such search when NP is 0 and returns nullopt.
    ExpectFault([&] { rlc::RunSteadyState(p, dt, b); }, FaultKind::SubscriptOutOfRange,
                "Indice fuori dall'intervallo nella ricerca di iserie di picco: iserie[1] non esiste");
    EXPECT_EQ(rlc::RunTransient(p, dt, b, {}), std::nullopt);
}

TEST(Runs, BuffersThatCannotBeSized)
{
    SampleBuffers b;
    // N = -1, giving one element, is the lowest size accepted. At the other end N + 1 no longer
    // fits in 32 bits for N = 2147483647, and this is reported before any allocation is tried.
    ExpectFault([&] { b.Reallocate(-2); }, FaultKind::InvalidArgument,
                "Argomento non valido nel ridimensionamento dei vettori dei campioni");
    ExpectFault([&] { b.Reallocate(2147483647); }, FaultKind::Overflow, "Overflow nel calcolo di N + 1");
    CircuitParameters p = DefaultParameters();
    p.NP = 21474837; // 100 × NP passes 2^31 - 1
    ExpectFault([&] { rlc::RunSteadyState(p, 1e-6, b); }, FaultKind::Overflow,
                "Overflow nel calcolo del numero di periodi 100 × NP");
}

struct RunFaultCase {
    const char* name;
    double C, L, R;
    FaultKind kind;
    const char* prefix;
    const char* hint;
};

void PrintTo(const RunFaultCase& c, std::ostream* os) { *os << c.name; }

class GraphRunFaults : public testing::TestWithParam<RunFaultCase> {};

TEST_P(GraphRunFaults, AtTheFirstStepOrWhereTheyDiverge)
{
    CircuitParameters p = DefaultParameters();
    p.C = GetParam().C;
    p.L = GetParam().L;
    p.R = GetParam().R;
    SampleBuffers b;
    ExpectFault([&] { rlc::RunTransient(p, rlc::ComputeTimeStep(p), b, {}); }, GetParam().kind, GetParam().prefix,
                GetParam().hint);
}

// From rest, C = 0 makes the first vC[2] a 0/0, an invalid operation, while L = 0 divides a
// nonzero vL[1] by zero, hence the two different kinds. With R = -1e5 and L = 0.1 each step
// multiplies the current by about 1 + dt × 1e6, roughly 7.3 for a dt near 6.3e-6, so it passes the
// range of a double after some 360 steps.
INSTANTIATE_TEST_SUITE_P(
    Inputs, GraphRunFaults,
    testing::Values(RunFaultCase{"ZeroC", 0.0, 0.1, 25.0, FaultKind::InvalidOperation,
                                 "Operazione non valida nel periodo 1, campione 1, nel calcolo di vC[2]",
                                 "Il campo C vale 0."},
                    RunFaultCase{"ZeroL", 1e-5, 0.0, 25.0, FaultKind::DivisionByZero,
                                 "Divisione per zero nel periodo 1, campione 1, nel calcolo di iserie[2]",
                                 "Il campo L vale 0."},
                    RunFaultCase{"NegativeRDiverges", 1e-5, 0.1, -1e5, FaultKind::Overflow, "Overflow nel periodo ",
                                 "diverge"}),
    [](const auto& row) { return std::string(row.param.name); });

// Samples 1 to 4 are -1, -3, -2 and -0.5, so the peak by magnitude is 3. The larger -9 and -7 at
// the two ends would show up if the search ran one element too far either way.
TEST(FindPeakCurrent, AllNegativeGivesTheLargestMagnitude)
{
    SampleBuffers b;
    b.Reallocate(4);
    const double values[] = {-9.0, -1.0, -3.0, -2.0, -0.5, -7.0}; // samples 0 and 5 lie outside 1..N
    std::copy(std::begin(values), std::end(values), b.iserie().begin());
    EXPECT_EQ(rlc::FindPeakCurrent(b, 4), 3.0);
}

TEST(Progress, IsToldOftenAndCanStopTheRun)
{
    CircuitParameters p = DefaultParameters();
    p.R = 0.7; // settles slowly, so no period repeats and all million steps run
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    std::vector<double> done;
    rlc::RunSteadyState(p, dt, b, [&](double periodsDone, std::int64_t total) {
        EXPECT_EQ(total, 1000);
        done.push_back(periodsDone);
        return true;
    });
    ASSERT_GE(done.size(), 7u); // a million steps
    for (std::size_t k = 1; k < done.size(); ++k)
        EXPECT_GT(done[k], done[k - 1]);
    EXPECT_LE(done.back(), 1000.0);

    int calls = 0;
    // Returning false on the third call must end the run there: Cancelled is thrown and no fourth
    // call follows.
    EXPECT_THROW(rlc::RunSteadyState(p, dt, b, [&](double, std::int64_t) { return ++calls < 3; }), rlc::Cancelled);
    EXPECT_EQ(calls, 3);
}

// The single period has a million steps, so polls have to come from within it and report a
// fraction of a period. Polling only between periods would never call back with less than 1.
TEST(Progress, ReachesInsideALongPeriod)
{
    CircuitParameters p = DefaultsWithN(1'000'000);
    p.NP = 1;
    SampleBuffers b;
    int calls = 0;
    EXPECT_THROW(rlc::RunTransient(p, rlc::ComputeTimeStep(p), b, {},
                                   [&](double periodsDone, std::int64_t) {
                                       EXPECT_LT(periodsDone, 1.0);
                                       return ++calls < 2;
                                   }),
                 rlc::Cancelled);
    EXPECT_EQ(calls, 2);
}

} // namespace

namespace {

// What a steady-state run must give: the full 100 × NP periods, or the full run's fault.
struct SkipCase {
    const char* name;
    std::int32_t N, NP;
    double R, E;
    std::int64_t cycle; // length of the cycle the period-start state enters, 0 if none within the run, -1 if it faults
};

constexpr std::int64_t kRefusedAsUnstable = -2; // the run stops before its first step, with the buffers at rest

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

CircuitParameters ParametersOf(const SkipCase& c)
{
    CircuitParameters p = DefaultsWithN(c.N);
    p.NP = c.NP;
    p.R = c.R;
    p.E = c.E;
    return p;
}

// N = 0 has no time step of its own; any dt serves, since no step is taken.
double TimeStepOf(const CircuitParameters& p) { return rlc::ComputeTimeStep(p.N > 0 ? p : DefaultParameters()); }

// Identifies the state at the start of a period by the bits of elements 0 and 1. Element 1 carries
// the state for N ≥ 2; for N = 0 and N = 1 the copies between the halves also read element 0. The
// buffer e is left out because a period writes it without reading an older value. The min covers N
// = -1, whose buffers have one element.
std::vector<std::uint64_t> StartBits(const ReferencePeriod& r)
{
    std::vector<std::uint64_t> bits;
    for (const std::vector<double>* buffer : {&r.iserie, &r.vC, &r.vL})
        for (std::size_t j = 0; j < std::min<std::size_t>(2, buffer->size()); ++j)
            bits.push_back(std::bit_cast<std::uint64_t>((*buffer)[j]));
    return bits;
}

class SteadyStateSkip : public testing::TestWithParam<SkipCase> {};

// A refused case must fault before any progress call, a faulting one must match the full run's
// message and partly written buffers, and all others must match the reference after all 100 × NP
// periods, whether or not the run skipped ahead.
TEST_P(SteadyStateSkip, GivesTheBuffersAndPeakOfTheFullRun)
{
    const SkipCase& c = GetParam();
    const CircuitParameters p = ParametersOf(c);
    const double dt = TimeStepOf(p);
    const std::int64_t total = std::int64_t{100} * p.NP;
    std::vector<std::pair<double, std::int64_t>> calls;
    const rlc::ProgressCallback progress = [&](double done, std::int64_t periodsTotal) {
        calls.emplace_back(done, periodsTotal);
        return true;
    };
    SampleBuffers b;
    if (c.cycle == kRefusedAsUnstable) {
        ExpectFault([&] { rlc::RunSteadyState(p, dt, b, progress); }, FaultKind::Unstable, "Simulazione instabile con N = ");
        EXPECT_TRUE(calls.empty());
        for (std::size_t j = 0; j < b.size(); ++j)
            EXPECT_EQ(b.iserie()[j], 0.0) << j;
        return;
    }
    if (c.cycle < 0) {
        // The expected outcome comes from the real stepper here, because the reference raises no
        // rlc::Fault and would run on through infinities.
        const FullRun full(p, dt, total);
        ASSERT_TRUE(full.fault);
        ExpectSameFault([&] { rlc::RunSteadyState(p, dt, b, progress); }, *full.fault);
        ExpectSameBuffers(b, full.buffers);
        return;
    }
    const double peak = rlc::RunSteadyState(p, dt, b, progress);

    ReferencePeriod r(p.N);
    std::map<std::vector<std::uint64_t>, std::int64_t> seen;
    std::int64_t cycle = 0;
    for (std::int64_t k = 1; k <= total; ++k) {
        // The state is recorded before period k runs, so the first repeat gives the cycle length
        // directly: a state seen at the start of period 50 and again at the start of 53 is a cycle
        // of 3. The loop then keeps running each period, since r has to be the result without a
        // skip.
        if (cycle == 0)
            if (const auto [at, fresh] = seen.emplace(StartBits(r), k); !fresh)
                cycle = k - at->second;
        r.Run(p, dt, k);
    }
    ASSERT_FALSE(r.firstNonFinite);
    EXPECT_EQ(cycle, c.cycle);
    ExpectSameBuffers(b, r);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(peak), std::bit_cast<std::uint64_t>(ReferencePeak(r.iserie, p.N)));
    // Brent's method alone, and the memory full after a few states, find a later repeat of the same cycle.
    for (const std::int64_t remembered : {std::int64_t{0}, std::int64_t{7}}) {
        SampleBuffers other;
        const double otherPeak = rlc::detail::RunSteadyState(p, dt, other, {}, remembered);
        ExpectSameBuffers(other, r);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(otherPeak), std::bit_cast<std::uint64_t>(peak)) << remembered;
    }

    for (std::size_t k = 0; k < calls.size(); ++k) {
        EXPECT_EQ(calls[k].second, total);
        EXPECT_LE(calls[k].first, static_cast<double>(total));
        if (k > 0) {
            // Equal values are accepted here, but progress must never go backwards, not even when
            // a skip jumps it to the end.
            EXPECT_GE(calls[k].first, calls[k - 1].first) << k;
        }
    }
    if (c.cycle > 0) {
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().first, static_cast<double>(total)); // the skip takes the progress to the end
    }
}

// NegativeR is refused here, while the transient run accepts the same R = -20 and works until it
// overflows. With E = 1e308 a value needs to reach only about 1.8 times E to pass the largest
// double.
INSTANTIATE_TEST_SUITE_P(
    Circuits, SteadyStateSkip,
    testing::Values(SkipCase{"DefaultsTenPeriodsCycleOfThree", 1000, 10, 25.0, 10.0, 3},
                    SkipCase{"DefaultsThousandPeriods", 1000, 1000, 25.0, 10.0, 3},
                    SkipCase{"HeavyDampingFixedPoint", 1000, 10, 100.0, 10.0, 1},
                    SkipCase{"CycleOfSix", 1000, 10, 15.0, 10.0, 6},
                    SkipCase{"SlowSettlingNeverRepeats", 1000, 10, 0.7, 10.0, 0},
                    SkipCase{"ZeroCurrent", 1000, 10, 25.0, 0.0, 1},
                    SkipCase{"N0BothHalvesEmpty", 0, 10, 25.0, 10.0, 1},
                    SkipCase{"N1HighHalfEmpty", 1, 10, 25.0, 10.0, 1},
                    SkipCase{"N2AtRest", 2, 10, 25.0, 10.0, 1},
                    SkipCase{"N3RefusedAsUnstable", 3, 10, 25.0, 10.0, kRefusedAsUnstable},
                    SkipCase{"HugeEFaultsLate", 1000, 10, 25.0, 1e308, -1},
                    SkipCase{"N999", 999, 10, 25.0, 10.0, 1},
                    SkipCase{"N1001CycleOfTwo", 1001, 10, 25.0, 10.0, 2},
                    SkipCase{"NegativeRRefusedAsUnstable", 1000, 100, -20.0, 10.0, kRefusedAsUnstable},
                    SkipCase{"NMinusOneFaultsInTheFirstPeriod", -1, 10, 25.0, 10.0, -1}),
    [](const auto& row) { return std::string(row.param.name); });

// The default run's first repeat, as the README tells it: the state after period 52 is the one after period 49.
TEST(RunSteadyState, DefaultsRepeatFirstAfterPeriod52)
{
    const CircuitParameters p = DefaultParameters();
    const double dt = rlc::ComputeTimeStep(p);
    ReferencePeriod r(p.N);
    std::map<std::vector<std::uint64_t>, std::int64_t> seen; // state after k periods, by k
    std::int64_t k = 0;
    // k counts finished periods, so the state found at k = 52 and first stored at 49 means periods
    // 50 to 52 form the cycle. As 1000 - 52 = 948 is a multiple of 3, the buffers after 1000
    // periods are those after period 52. If nothing repeated, the loop would end with k = 1001 and
    // the last check would fail.
    for (; k <= 1000; ++k) {
        if (const auto [at, fresh] = seen.emplace(StartBits(r), k); !fresh) {
            EXPECT_EQ(at->second, 49);
            break;
        }
        r.Run(p, dt, k + 1);
    }
    EXPECT_EQ(k, 52);
}

// No step is taken for N = 1, so the state repeats after the first period and the run can jump to
// the end. Working through two billion empty periods would make this test far too slow.
TEST(RunSteadyState, NOneWithTheLargestPeriodCountFinishesAtOnce)
{
    CircuitParameters p = DefaultsWithN(1);
    p.NP = 21474836; // 100 × NP is the largest period count below 2^31
    SampleBuffers b;
    std::vector<double> done;
    EXPECT_EQ(rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b,
                                  [&](double periodsDone, std::int64_t total) {
                                      EXPECT_EQ(total, 2147483600);
                                      done.push_back(periodsDone);
                                      return true;
                                  }),
              0.0);
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.back(), 2147483600.0);
    // A NaN is unequal to itself, so buffers that equal their own copy contain none.
    EXPECT_TRUE(b == SampleBuffers(b)) << "no NaN";
    for (std::size_t j = 0; j < b.size(); ++j)
        EXPECT_EQ(b.iserie()[j], 0.0) << j;
}

// The full run would be 10^7 periods of 10^5 steps. The three polls must come within the first ten
// periods, that is within a million steps, so cancelling does not have to wait for a repeat to be
// found.
TEST(Progress, CancelBeforeTheCycleIsFoundStillStops)
{
    CircuitParameters p = DefaultsWithN(100'000);
    p.NP = 100'000;
    SampleBuffers b;
    int calls = 0;
    EXPECT_THROW(rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b,
                                     [&](double periodsDone, std::int64_t) {
                                         EXPECT_LT(periodsDone, 10.0);
                                         return ++calls < 3;
                                     }),
                 rlc::Cancelled);
    EXPECT_EQ(calls, 3);
}

class PeriodsWithoutSteps : public testing::TestWithParam<std::int32_t> {};

// With N = 0 or 1 a period makes no steps, so polling that counted only steps would never happen.
// Half a million such periods must still give at least five polls.
TEST_P(PeriodsWithoutSteps, StillPollAndCanBeCancelled)
{
    CircuitParameters p = DefaultsWithN(GetParam());
    p.NP = 500'000;
    const double dt = TimeStepOf(p);
    SampleBuffers b;
    int calls = 0;
    std::int32_t periods = 0;
    const auto onPeriodDone = [&](std::int32_t k, double) { periods = k; };
    rlc::RunTransient(p, dt, b, onPeriodDone, [&](double periodsDone, std::int64_t total) {
        // The total of a transient run is NP itself, not the 100 × NP of a steady-state run.
        EXPECT_EQ(total, p.NP);
        EXPECT_LE(periodsDone, p.NP);
        ++calls;
        return true;
    });
    EXPECT_EQ(periods, p.NP);
    EXPECT_GE(calls, 5);

    EXPECT_THROW(rlc::RunTransient(p, dt, b, onPeriodDone, [](double, std::int64_t) { return false; }), rlc::Cancelled);
    // periods still holds NP from the first run, so this also requires that at least one period
    // was reported before the poll that cancelled.
    EXPECT_LT(periods, p.NP / 2);
}

INSTANTIATE_TEST_SUITE_P(N, PeriodsWithoutSteps, testing::Values(0, 1, 2),
                         [](const auto& row) { return "N" + std::to_string(row.param); });

class PeriodReadsBeforeWriting : public testing::TestWithParam<std::int32_t> {};

// Changing an element outside PeriodReads changes nothing else a period leaves; changing one inside changes something.
TEST_P(PeriodReadsBeforeWriting, ExactlyTheElementsItNames)
{
    const CircuitParameters p = DefaultsWithN(GetParam());
    const double dt = TimeStepOf(p);
    const auto reads = rlc::detail::PeriodReads(p.N);
    ASSERT_TRUE(reads);
    SampleBuffers start;
    start.Reallocate(p.N);
    // Gives the elements distinct values, for example 0.00301 for j = 2 in the column numbered 1,
    // so that an element read from the wrong place changes the result.
    for (const rlc::SampleColumn which : rlc::kSampleColumns)
        for (std::size_t j = 0; j < start.size(); ++j)
            start.column(which)[j] = 1e-3 * static_cast<double>(j + 1) + static_cast<double>(which) * 1e-5;
    SampleBuffers base = start;
    rlc::SimulatePeriod(p, dt, base, 1);

    constexpr double kChanged = 0.5;
    for (const rlc::SampleColumn which : rlc::kSampleColumns)
        for (std::size_t j = 0; j < start.size(); ++j) {
            // Each element is changed alone, on a fresh copy of the start, so a difference can
            // come from nothing else. For N = 1000 this makes 4 × 1002 single-period runs.
            SampleBuffers changed = start;
            changed.column(which)[j] = kChanged;
            rlc::SimulatePeriod(p, dt, changed, 1);
            const bool named = std::any_of(reads->begin(), reads->end(), [&](const rlc::detail::Element& e) {
                return e.column == which && static_cast<std::size_t>(e.index) == j;
            });
            if (named) {
                // The other direction: a named element that made no difference would only make the
                // remembered states larger than they need to be.
                EXPECT_FALSE(changed == base) << rlc::ColumnName(which) << "[" << j << "] is not read";
                continue;
            }
            // Written by the period, it ends as in the base run; never written, it keeps the change.
            double& own = changed.column(which)[j];
            if (own == kChanged)
                own = base.column(which)[j];
            ExpectSameBuffers(changed, base);
            if (HasFatalFailure()) {
                ADD_FAILURE() << "after changing " << rlc::ColumnName(which) << "[" << j << "]";
                return;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(N, PeriodReadsBeforeWriting, testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 999, 1000, 1001),
                         [](const auto& row) { return "N" + std::to_string(row.param); });

// The first repeat is looked for among 16,384 remembered states; for N ≥ 2 a state is two doubles, and the memory
// they and their table take is 384 KiB (and the one state Brent's method keeps).
TEST(PeriodReads, RememberedStatesFitTheirBudget)
{
    EXPECT_EQ(rlc::PeriodCycleFinder::kMaxRemembered, 16384);
    for (const std::int32_t N : {2, 3, 1000, 2147483647}) {
        const auto reads = rlc::detail::PeriodReads(N);
        ASSERT_TRUE(reads);
        EXPECT_EQ(reads->size(), 2U) << N;
    }
    // 16,384 states of 16 bytes take 256 KiB, which leaves 128 KiB, or 8 bytes per state, for the
    // table. The added term is the single state of two 8-byte values.
    EXPECT_EQ(rlc::PeriodCycleFinder::MaxBytes(2), 384U * 1024U + 2U * sizeof(std::uint64_t));
}

TEST(PeriodReads, NothingIsClaimedForNegativeN)
{
    EXPECT_FALSE(rlc::detail::PeriodReads(-1));
    // The smallest 32-bit value is written as a subtraction because the literal 2147483648 does
    // not fit in an int.
    EXPECT_FALSE(rlc::detail::PeriodReads(-2147483647 - 1));
    EXPECT_TRUE(rlc::detail::PeriodReads(2147483647));
}

struct TransientFaultCase {
    const char* name;
    std::int32_t N, NP;
    double R;
};

void PrintTo(const TransientFaultCase& c, std::ostream* os) { *os << c.name; }

class TransientFault : public testing::TestWithParam<TransientFaultCase> {};

// A fault must leave a transient run's buffers at the last finished period, so they belong with
// the last peak reported. The full run's buffers cannot serve as the expected value, since they
// contain the unfinished period; the reference is run for exactly the finished count instead.
TEST_P(TransientFault, LeavesTheBuffersAsAfterTheLastFinishedPeriod)
{
    CircuitParameters p = DefaultsWithN(GetParam().N);
    p.NP = GetParam().NP;
    p.R = GetParam().R;
    const double dt = rlc::ComputeTimeStep(p);
    const FullRun full(p, dt, p.NP);
    ASSERT_TRUE(full.fault);
    SampleBuffers b;
    std::int32_t done = 0;
    ExpectSameFault([&] { rlc::RunTransient(p, dt, b, [&](std::int32_t k, double) { done = k; }); }, *full.fault);
    ASSERT_EQ(done, full.periods);
    if (done == 0) {
        ExpectSameBuffers(b, full.buffers); // nothing finished: the first period as far as it got
        return;
    }
    ReferencePeriod r(p.N);
    for (std::int32_t k = 1; k <= done; ++k)
        r.Run(p, dt, k);
    ExpectSameBuffers(b, r);
}

// The last two cases differ only in how fast the current grows: for R = -10000 a step multiplies
// it by about 1.6, which takes some 1450 steps to overflow and so reaches the second period of
// 1000, while for R = -100000 the factor is about 7.3 and the first period is enough.
INSTANTIATE_TEST_SUITE_P(Circuits, TransientFault,
                         testing::Values(TransientFaultCase{"N3InPeriod447", 3, 1000, 25.0},
                                         TransientFaultCase{"NegativeRInPeriod1092", 1000, 2000, -20.0},
                                         TransientFaultCase{"InTheSecondPeriod", 1000, 10, -10000.0},
                                         TransientFaultCase{"InTheFirstPeriod", 1000, 10, -100000.0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MemoryGuard, BuffersBeyondThreeQuartersOfTheFreeMemoryAreRefused)
{
    const MemoryProbeGuard free(std::uint64_t{32} << 20);
    SampleBuffers b;
    b.Reallocate(1000);
    // Four buffers of 2,000,002 doubles are 61.04 MiB, rounded up to 62. The 33 MiB available are
    // the 32 MiB reported free plus the 32,064 bytes of the old buffers, also rounded up, because
    // those are given back before the new ones are made. The usable 24 MiB are rounded down.
    ExpectFault([&] { b.Reallocate(2'000'000); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per i vettori dei campioni: servono 62 MiB, se ne possono usare al più 24 MiB, "
                "i tre quarti dei 33 MiB disponibili (N = 2000000). Ridurre N.");
    EXPECT_EQ(b.size(), 0u); // nothing half-made is left
    ExpectFault([&] { b.Reallocate(1'000'000); }, FaultKind::OutOfMemory, // 31 MiB of 32: within all, not within 3/4
                "Memoria insufficiente per i vettori dei campioni: servono 31 MiB, se ne possono usare al più 24 MiB");
    b.Reallocate(700'000); // 21.4 MiB fits
    EXPECT_EQ(b.size(), 700'002u);
    b.Reallocate(1'000'000); // fits only because the old buffers are given back first
    EXPECT_EQ(b.size(), 1'000'002u);
}

TEST(MemoryGuard, CheckMemoryKeepsAQuarterFree)
{
    const MemoryProbeGuard free(std::uint64_t{40} << 20);
    rlc::CheckMemory(std::uint64_t{30} << 20, "il disegno"); // exactly three quarters
    // One byte over the limit is refused, and the need is rounded up to 31 MiB so that the message
    // never shows it as equal to the 30 MiB allowed.
    ExpectFault([] { rlc::CheckMemory((std::uint64_t{30} << 20) + 1, "il disegno"); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per il disegno: servono 31 MiB, se ne possono usare al più 30 MiB, i tre quarti "
                "dei 40 MiB disponibili.");
    // The optional last argument takes the place of the closing full stop, which lets the caller
    // add its own numbers and advice.
    ExpectFault([] { rlc::CheckMemory(std::uint64_t{1} << 40, "il disegno", " (NP = 7). Ridurre NP."); },
                FaultKind::OutOfMemory,
                "Memoria insufficiente per il disegno: servono 1048576 MiB, se ne possono usare al più 30 MiB, i tre "
                "quarti dei 40 MiB disponibili (NP = 7). Ridurre NP.");
}

TEST(MemoryGuard, ARunStopsBeforeTheFirstPeriod)
{
    const MemoryProbeGuard free(std::uint64_t{1} << 20);
    CircuitParameters p = DefaultsWithN(100'000);
    SampleBuffers b;
    // Four buffers of 100,002 doubles need 3.05 MiB, shown as 4, against three quarters of a
    // single MiB.
    ExpectFault([&] { rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per i vettori dei campioni: servono 4 MiB");
}

TEST(MemoryGuard, ATransientRunCountsOnePeakPerPeriod)
{
    const MemoryProbeGuard free(std::uint64_t{64} << 20);
    CircuitParameters p = DefaultParameters();
    p.NP = 10'000'000; // 76.3 MiB of peaks
    SampleBuffers b;
    bool called = false;
    const auto onPeriodDone = [&](std::int32_t, double) { called = true; };
    // Peaks are counted at 8 bytes per period: 80,000,000 bytes are 76.29 MiB, and the sample
    // buffers bring the sum to 76.32, shown as 77. The refusal has to come before any period is
    // reported.
    ExpectFault([&] { rlc::RunTransient(p, rlc::ComputeTimeStep(p), b, onPeriodDone); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per i vettori dei campioni e i picchi dei periodi: servono 77 MiB, se ne possono "
                "usare al più 48 MiB, i tre quarti dei 64 MiB disponibili (N = 1000, NP = 10000000). Ridurre N o NP.");
    EXPECT_FALSE(called);
    p.NP = 2'000'000'000;
    // The peaks alone are 16,000,000,000 bytes, so the size has to be worked out in 64 bits to
    // give the right figure here.
    ExpectFault([&] { rlc::RunTransient(p, rlc::ComputeTimeStep(p), b, onPeriodDone); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per i vettori dei campioni e i picchi dei periodi: servono 15259 MiB");
    EXPECT_FALSE(called);
    p.NP = 5'000'000; // 38.2 MiB of peaks fit: the run starts, and its first poll stops it
    EXPECT_THROW(rlc::RunTransient(p, rlc::ComputeTimeStep(p), b, onPeriodDone, [](double, std::int64_t) { return false; }),
                 rlc::Cancelled);
    EXPECT_TRUE(called);
}

// When the free memory is not known there is no limit to compare with, so even a request for 2^50
// bytes passes the check without a fault.
TEST(MemoryGuard, UnknownFreeMemoryLetsTheAllocationDecide)
{
    const MemoryProbeGuard unknown(std::nullopt);
    SampleBuffers b;
    b.Reallocate(10);
    EXPECT_EQ(b.size(), 12u);
    rlc::CheckMemory(std::uint64_t{1} << 50, "il disegno");
}

TEST(SampleBuffers, StartAtPositiveZeroAndCopyAndMoveWhole)
{
    SampleBuffers b;
    EXPECT_EQ(b.size(), 0u);
    b.Reallocate(5);
    ASSERT_EQ(b.size(), 7u);
    for (const std::span<const double> buffer : {b.e(), b.iserie(), b.vC(), b.vL()})
        for (const double x : buffer)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(x), 0u);
    b.e()[0] = 1.0;
    b.iserie()[6] = -2.0;
    b.vC()[3] = 3.0;
    b.vL()[1] = 4.0;

    SampleBuffers copy(b);
    ExpectSameBuffers(copy, b);
    copy.vC()[3] = 5.0; // the copy has its own storage
    EXPECT_EQ(b.vC()[3], 3.0);
    EXPECT_FALSE(copy == b);
    copy = b;
    EXPECT_TRUE(copy == b);

    SampleBuffers moved(std::move(copy));
    ExpectSameBuffers(moved, b);
    EXPECT_EQ(copy.size(), 0u); // NOLINT(bugprone-use-after-move): a moved-from one holds nothing
    EXPECT_TRUE(copy.iserie().empty());
    // Assigns into an object that has been moved from, which must be as usable as a new one.
    copy = std::move(moved);
    ExpectSameBuffers(copy, b);
    EXPECT_EQ(moved.size(), 0u); // NOLINT(bugprone-use-after-move)
    copy = SampleBuffers();
    EXPECT_EQ(copy.size(), 0u);
}

TEST(SampleBuffers, EqualityIsElementByElement)
{
    SampleBuffers a, b;
    a.Reallocate(2);
    b.Reallocate(2);
    EXPECT_TRUE(a == b);
    b.vL()[3] = -0.0;
    EXPECT_TRUE(a == b); // -0.0 == 0.0
    // The same NaN in the same place still makes the buffers unequal, unlike ExpectSameBuffers
    // with a reference, which compares bits.
    a.e()[1] = b.e()[1] = std::nan("");
    EXPECT_FALSE(a == b);
    SampleBuffers c;
    c.Reallocate(3);
    // Buffers of different sizes, here 0 and 5 elements, are unequal even though no element
    // differs.
    EXPECT_FALSE(SampleBuffers() == c);
}

} // namespace
