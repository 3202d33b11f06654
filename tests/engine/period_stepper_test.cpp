/*
 * Checks the fixed-step RLC simulation against a second, bounds-checked form of the same
 * recurrence. A test sizes SampleBuffers, or lets a run size them, drives SimulatePeriod,
 * RunSteadyState or RunTransient, and compares the samples with a ReferencePeriod advanced by the
 * same number of periods. Both sides carry their state from one period to the next in sample 1, so
 * they must start at rest and move in step. Other tests pin down the rounding of N / 2, where a
 * fault is reported, cancellation through the progress callback, and the memory guard, which asks
 * a replaceable probe.
 */
#include "circuit_parameters.h"
#include "engine_test_support.h"
#include "number_text.h"
#include "period_stepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::FaultKind;
using rlc::SampleBuffers;
using rlc::DefaultTexts;
using rlc::testing_support::ExpectFault;

CircuitParameters Defaults() { return rlc::ReadCircuitParameters(DefaultTexts()); }

CircuitParameters DefaultsWithN(std::int32_t N)
{
    CircuitParameters p = Defaults();
    p.N = N;
    return p;
}

// The period written out statement by statement with bounds-checked vectors: what the stepper must match bit for bit.
struct ReferencePeriod {
    std::vector<double> e, iserie, vC, vL;
    std::optional<std::pair<std::int64_t, std::int64_t>> firstNonFinite; // period, sample

    // The step at sample N writes vC and iserie at N + 1, hence N + 2 elements counting index 0.
    // The vectors' zero fill is the state of rest from which the first Run starts.
    explicit ReferencePeriod(std::int32_t N)
        : e(N + 2), iserie(N + 2), vC(N + 2), vL(N + 2)
    {
    }

    void Run(const CircuitParameters& p, double dt, std::int64_t period)
    {
        const int N = p.N;
        // Halves round to the even neighbour, so H2 is not H1 + 1 for odd N. N = 1000 gives 500
        // and 501; N = 5 gives 2 and 4 from 2.5 and 3.5, skipping sample 3; N = 3 gives 2 and 2
        // from 1.5 and 2.5, so sample 2 is stepped twice.
        const int H1 = rlc::RoundToLong(N / 2.0);
        const int H2 = rlc::RoundToLong(N / 2.0 + 1);
        // Explicit Euler: sample j + 1 is computed from sample j alone. The grouping of products
        // and quotients is part of the expectation, since another grouping can change the last
        // bit.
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
        // The low half starts from the state at H1, not from the values the last high step wrote
        // one sample further on. With N = 1000, iserie[501] is overwritten by iserie[500].
        iserie.at(H2) = iserie.at(H1);
        vC.at(H2) = vC.at(H1);
        vL.at(H2) = vL.at(H1);
        for (int j = H2; j <= N; ++j)
            step(j, 0.0);
        // Sample N becomes sample 1 of the next period; what the last step wrote at N + 1 is not
        // carried over.
        iserie.at(1) = iserie.at(N);
        vC.at(1) = vC.at(N);
        vL.at(1) = vL.at(N);
    }
};

// ASSERT_EQ makes equality exact and leaves this function at the first mismatch. The caller goes
// on regardless, so a loop that should stop has to ask HasFatalFailure.
void ExpectSameBuffers(const SampleBuffers& b, const ReferencePeriod& r)
{
    ASSERT_EQ(b.size(), r.iserie.size());
    for (std::size_t j = 0; j < b.size(); ++j) {
        ASSERT_EQ(b.e()[j], r.e[j]) << "e[" << j << "]";
        ASSERT_EQ(b.iserie()[j], r.iserie[j]) << "iserie[" << j << "]";
        ASSERT_EQ(b.vC()[j], r.vC[j]) << "vC[" << j << "]";
        ASSERT_EQ(b.vL()[j], r.vL[j]) << "vL[" << j << "]";
    }
}

class SimulatePeriodMatchesTheStatements : public testing::TestWithParam<std::int32_t> {};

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

// N modulo 4 decides how the halves meet: 1 and 5 skip a sample, 3, 7 and 999 step one twice, and
// the even values give H2 = H1 + 1.
INSTANTIATE_TEST_SUITE_P(N, SimulatePeriodMatchesTheStatements, testing::Values(1, 2, 3, 4, 5, 6, 7, 10, 999, 1000),
                         [](const auto& info) { return "N" + std::to_string(info.param); });

TEST(RunSteadyState, DefaultPeakIsBitwiseTheStatementsAndShowsAsInTheWindow)
{
    const CircuitParameters p = Defaults();
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    const double peak = rlc::RunSteadyState(p, dt, b);
    ReferencePeriod r(p.N);
    // The steady-state run makes 100 × NP periods and leaves the last in the buffers, so the
    // reference has to make as many from rest.
    for (int k = 1; k <= 100 * p.NP; ++k)
        r.Run(p, dt, k);
    ExpectSameBuffers(b, r);
    EXPECT_EQ(peak, rlc::FindPeakCurrent(b, p.N));
    EXPECT_EQ(rlc::FormatNumber(peak, rlc::NumberFormat::Scientific2), "2.61E-01");
    EXPECT_GT(peak, 2.0 / 3.14159265358979 * p.E / p.R);
}

TEST(SimulatePeriod, FirstStepFromRest)
{
    const CircuitParameters p = Defaults();
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    b.Reallocate(p.N);
    rlc::SimulatePeriod(p, dt, b, 1);
    // Sample 2 comes from sample 1, where current and voltage are zero: vC[2] stays 0 and
    // iserie[2] is dt × E / L.
    EXPECT_EQ(b.vC()[2], 0.0);
    EXPECT_EQ(b.iserie()[2], (dt * ((p.E - 0.0) - p.R * 0.0)) / p.L + 0.0);
    EXPECT_EQ(b.e()[1], p.E);
    EXPECT_EQ(b.e()[p.N], 0.0);
}

TEST(SimulatePeriod, OddNLeavesTheMiddleSampleOfTheHighHalf)
{
    const CircuitParameters p = DefaultsWithN(5); // H1 = 2, H2 = 4
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    b.Reallocate(p.N);
    rlc::SimulatePeriod(p, dt, b, 1);
    // No step is made at sample 3, so e[3] and vL[3] keep their initial zeros. The step at sample
    // 2 does write iserie[3], while iserie[4] is copied from iserie[2] and then read, not changed,
    // by the step at 4.
    EXPECT_EQ(b.e()[3], 0.0);
    EXPECT_EQ(b.vL()[3], 0.0);
    EXPECT_NE(b.iserie()[3], 0.0);
    EXPECT_EQ(b.iserie()[4], b.iserie()[2]);
}

struct RestCase {
    const char* name;
    std::int32_t N;
    double E;
};

void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class RunStaysAtRest : public testing::TestWithParam<RestCase> {};

// For N = 1, H1 is 0 and H2 is 2, so neither half makes a step. For N = 2 the step at sample 1
// writes a current into sample 2, but the copy from H1 = 1 to H2 = 2 puts the zero back before the
// low half reads it.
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
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunSteadyState, NThreeMakesOneStepEachHalfAndDiverges)
{
    const CircuitParameters p = DefaultsWithN(3);
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    b.Reallocate(3);
    rlc::SimulatePeriod(p, dt, b, 1);
    EXPECT_EQ(b.e()[2], 0.0); // H1 = H2 = 2: the low half rewrites sample 2
    EXPECT_EQ(b.e()[1], p.E);

    ReferencePeriod r(3);
    // The loop ends because the recurrence grows at N = 3: dt is about 2.1 ms, and dt² / (L × C)
    // is about 4.4, too coarse a step for this circuit.
    for (std::int64_t k = 1; !r.firstNonFinite; ++k)
        r.Run(p, dt, k);
    const auto [period, sample] = *r.firstNonFinite;
    // The run makes 1000 periods, so the divergence has to come earlier for the run to meet it. b
    // still holds the period simulated above, so matching the reference's place also requires the
    // run to start again from rest.
    ASSERT_LT(period, 1000);
    ExpectFault([&] { rlc::RunSteadyState(p, dt, b); }, FaultKind::Overflow,
                "Overflow nel periodo " + std::to_string(period) + ", campione " + std::to_string(sample) + ",",
                "La simulazione diverge");
}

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
    const CircuitParameters p = Defaults();
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    ReferencePeriod r(p.N);
    // The callback is called while b still holds the period just finished, so the reference
    // advances inside it.
    rlc::RunTransient(p, dt, b, [&](std::int32_t k, double peak) {
        r.Run(p, dt, k);
        ExpectSameBuffers(b, r);
        EXPECT_EQ(peak, rlc::FindPeakCurrent(b, p.N));
    });
}

TEST(Runs, NPZero)
{
    CircuitParameters p = Defaults();
    p.NP = 0;
    SampleBuffers b;
    EXPECT_EQ(rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b), 0.0);
    bool called = false;
    // Without a period there is no last peak, hence nullopt, where the steady-state run searches
    // the zeroed buffers and gives 0.
    EXPECT_EQ(rlc::RunTransient(p, rlc::ComputeTimeStep(p), b, [&](auto, auto) { called = true; }), std::nullopt);
    EXPECT_FALSE(called);
    EXPECT_EQ(b.size(), 1002u);
}

TEST(Runs, NMinusOneReadsOutsideTheBuffers)
{
    CircuitParameters p = DefaultsWithN(-1);
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    // N = -1 leaves one element, index 0. H1 and H2 both round to 0 and both loops are empty, so
    // the first bad access is the copy of sample N into sample 1, which reads iserie[-1].
    ExpectFault([&] { rlc::RunSteadyState(p, dt, b); }, FaultKind::SubscriptOutOfRange,
                "Indice fuori dall'intervallo nel periodo 1: iserie[-1] non esiste, gli indici vanno da 0 a 0");
    p.NP = 0;
    // With no periods to run, the fault moves to the peak search, which starts at sample 1. The
    // transient run below makes no such search and raises nothing.
    ExpectFault([&] { rlc::RunSteadyState(p, dt, b); }, FaultKind::SubscriptOutOfRange,
                "Indice fuori dall'intervallo nella ricerca di iserie di picco: iserie[1] non esiste");
    EXPECT_EQ(rlc::RunTransient(p, dt, b, {}), std::nullopt);
}

TEST(Runs, BuffersThatCannotBeSized)
{
    SampleBuffers b;
    ExpectFault([&] { b.Reallocate(-2); }, FaultKind::InvalidArgument,
                "Argomento non valido nel ridimensionamento dei vettori dei campioni");
    ExpectFault([&] { b.Reallocate(2147483647); }, FaultKind::Overflow, "Overflow nel calcolo di N + 1");
    CircuitParameters p = Defaults();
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
    CircuitParameters p = Defaults();
    p.C = GetParam().C;
    p.L = GetParam().L;
    p.R = GetParam().R;
    SampleBuffers b;
    // The zeros show which quotient comes first. With C = 0, vC[2] is (dt × 0) / 0, an invalid
    // operation; with L = 0 that quotient succeeds and iserie[2] divides dt × E by zero. With R =
    // -1e5 the current grows about 7.3 times a step, since dt × 1e5 / 0.1 is about 6.3.
    ExpectFault([&] { rlc::RunTransient(p, rlc::ComputeTimeStep(p), b, {}); }, GetParam().kind, GetParam().prefix,
                GetParam().hint);
}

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
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindPeakCurrent, AllNegativeGivesTheLargestMagnitude)
{
    SampleBuffers b;
    b.Reallocate(4);
    const double values[] = {-9.0, -1.0, -3.0, -2.0, -0.5, -7.0}; // samples 0 and 5 lie outside 1..N
    std::copy(std::begin(values), std::end(values), b.iserie().begin());
    // The signed maximum of samples 1 to 4 is -0.5, but by magnitude it is 3. Taking in sample 0
    // or 5 would give 9 or 7.
    EXPECT_EQ(rlc::FindPeakCurrent(b, 4), 3.0);
}

TEST(Progress, IsToldOftenAndCanStopTheRun)
{
    const CircuitParameters p = Defaults();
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
    // The third call returns false and no fourth may follow, so the count shows that the run ends
    // at the refusal.
    EXPECT_THROW(rlc::RunSteadyState(p, dt, b, [&](double, std::int64_t) { return ++calls < 3; }), rlc::Cancelled);
    EXPECT_EQ(calls, 3);
}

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

// Pretends the machine has `bytes` of memory free, for as long as it lives.
class AvailableMemory {
public:
    // Installing a probe hands back the one it replaces, for the destructor to restore. The object
    // needs a name where it is used: a temporary would restore the old probe at the end of its own
    // statement.
    explicit AvailableMemory(std::optional<std::uint64_t> bytes)
        : m_previous(rlc::SetAvailableMemoryProbe([bytes] { return bytes; }))
    {
    }
    ~AvailableMemory() { rlc::SetAvailableMemoryProbe(m_previous); }
    AvailableMemory(const AvailableMemory&) = delete;
    AvailableMemory& operator=(const AvailableMemory&) = delete;

private:
    rlc::AvailableMemoryProbe m_previous;
};

TEST(MemoryGuard, BuffersLargerThanTheFreeMemoryAreRefused)
{
    const AvailableMemory free(std::uint64_t{32} << 20);
    SampleBuffers b;
    b.Reallocate(1000);
    // Four vectors of N + 2 doubles take 32 × 2,000,002 bytes, 61.04 MiB, shown rounded up as 62.
    // The 33 MiB are the probe's 32 plus the 32,064 bytes held by the buffers for N = 1000, again
    // rounded up.
    ExpectFault([&] { b.Reallocate(2'000'000); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per i vettori dei campioni: servono 62 MiB, ne sono disponibili 33 MiB (N = 2000000).");
    EXPECT_EQ(b.size(), 0u); // nothing half-made is left
    b.Reallocate(1'000'000); // 31 MiB fits
    EXPECT_EQ(b.size(), 1'000'002u);
    b.Reallocate(1'040'000); // fits only because the old buffers are given back first
    EXPECT_EQ(b.size(), 1'040'002u);
}

TEST(MemoryGuard, ARunStopsBeforeTheFirstPeriod)
{
    const AvailableMemory free(std::uint64_t{1} << 20);
    CircuitParameters p = DefaultsWithN(100'000);
    SampleBuffers b;
    ExpectFault([&] { rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per i vettori dei campioni: servono 4 MiB");
}

TEST(MemoryGuard, UnknownFreeMemoryLetsTheAllocationDecide)
{
    // An empty optional means the amount is not known, which must not be taken for zero bytes.
    const AvailableMemory unknown(std::nullopt);
    SampleBuffers b;
    b.Reallocate(10);
    EXPECT_EQ(b.size(), 12u);
}

} // namespace
