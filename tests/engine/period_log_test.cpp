/*
 * Checks that a transient run can be rebuilt from a small log instead of keeping its samples.
 * RunLoggedTransient computes the periods and stores each peak and starting state in a PeriodLog;
 * ReplayPeriods and WriteTransientCsv later recompute the samples from it. RunLogged keeps full
 * copies of the live buffers beside the log, and these serve as the reference for replay and for
 * the CSV text. Other tests cover cancelling an export, the log's size, its refusal when memory is
 * short, and ranges or circuits the log does not match. A replay needs the same parameters and
 * time step as the logged run.
 */
#include "circuit_parameters.h"
#include "engine_test_support.h"
#include "fault.h"
#include "period_log.h"
#include "period_stepper.h"
#include "sample_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::FaultKind;
using rlc::PeriodLog;
using rlc::SampleBuffers;
using rlc::testing_support::ExpectExactFault;

struct LogCase {
    const char* name;
    std::int32_t N;
    std::int32_t NP;
    double R;
    std::int32_t periodsDrawn; // fewer than NP where the run faults
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

// Starts from the default circuit and overrides only what the row varies, so E, C, L and f are the
// same in all the rows.
CircuitParameters Circuit(const LogCase& c)
{
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = c.N;
    p.NP = c.NP;
    p.R = c.R;
    return p;
}

// What a transient run handed its callback, period by period, with the log it filled and the record kept today.
struct LoggedRun {
    // Indexed from 0 while periods count from 1: period k is at k - 1, here and in peaks.
    std::vector<SampleBuffers> buffers;
    std::vector<double> peaks;
    PeriodLog log;
    rlc::SampleRecord record;
    bool faulted = false;
};

// Runs the circuit once and collects the live results in three forms: buffer copies, the log and a
// SampleRecord. A fault is noted and not passed on, so a diverging run still returns the periods
// completed before it.
LoggedRun RunLogged(const CircuitParameters& p)
{
    LoggedRun run;
    const double dt = rlc::ComputeTimeStep(p);
    run.record = rlc::SampleRecord(p.N, dt, p.NP, true);
    SampleBuffers b;
    try {
        // The callback runs once per completed period, with k counting up from 1. The run reuses b
        // for the next period, so its content has to be copied here.
        rlc::RunLoggedTransient(p, dt, b, run.log, [&](std::int32_t k, double peak) {
            EXPECT_EQ(k, static_cast<std::int32_t>(run.buffers.size()) + 1);
            EXPECT_EQ(run.log.periods(), k) << "the log has the period before the callback sees it";
            run.buffers.push_back(b);
            run.peaks.push_back(peak);
            run.record.Append(k, b);
        });
    } catch (const rlc::Fault&) {
        run.faulted = true;
    }
    return run;
}

std::string Csv(const rlc::SampleRecord& record)
{
    std::string text;
    record.WriteCsv([&](std::string_view piece) { text += piece; });
    return text;
}

class PeriodLogRuns : public testing::TestWithParam<LogCase> {};

// Replays the whole log and then its second half, comparing each period with the buffers copied
// during the run. Equality is exact: replay must repeat the same arithmetic from the same starting
// state, and a result that is merely close fails.
TEST_P(PeriodLogRuns, ReplaysEveryPeriodBitForBit)
{
    const CircuitParameters p = Circuit(GetParam());
    const LoggedRun run = RunLogged(p);
    ASSERT_EQ(run.log.periods(), GetParam().periodsDrawn);
    // A run faults exactly when it draws fewer than NP periods, as in the row with 826 periods out
    // of 1000.
    ASSERT_EQ(run.faulted, GetParam().periodsDrawn < p.NP);
    EXPECT_EQ(std::vector<double>(run.log.peaks().begin(), run.log.peaks().end()), run.peaks);

    const double dt = rlc::ComputeTimeStep(p);
    std::int32_t next = 1;
    rlc::ReplayPeriods(p, dt, run.log, 1, run.log.periods(), [&](std::int32_t k, const SampleBuffers& b) {
        // Inside a lambda this ASSERT leaves only the current call, so the replay itself goes on
        // to the following periods.
        ASSERT_EQ(k, next++);
        EXPECT_TRUE(b == run.buffers[static_cast<std::size_t>(k - 1)]) << "period " << k;
        EXPECT_EQ(rlc::FindPeakCurrent(b, p.N), run.peaks[static_cast<std::size_t>(k - 1)]) << "period " << k;
    });
    // Catches a replay that stops early or never calls back. With no periods logged the range is 1
    // to 0, nothing is called and next stays at 1.
    EXPECT_EQ(next, run.log.periods() + 1);

    // A stretch from the middle starts from its own period's state, not from rest.
    const std::int32_t middle = std::max(1, (run.log.periods() + 1) / 2);
    // For 10 periods middle is (10 + 1) / 2 = 5, and for 826 it is 413. The max keeps it at 1 for
    // an empty log, which again gives an empty range.
    next = middle;
    SampleBuffers reused;
    // No row has N = 7, so the buffers handed in never start out at the size the replay needs, and
    // the replay has to adjust them itself.
    reused.Reallocate(7);
    rlc::ReplayPeriods(p, dt, run.log, middle, run.log.periods(), reused, [&](std::int32_t k, const SampleBuffers& b) {
        ASSERT_EQ(k, next++);
        EXPECT_TRUE(b == run.buffers[static_cast<std::size_t>(k - 1)]) << "period " << k;
    });
}

// The expected text comes from the SampleRecord filled during the run, while the writer has only
// the log and must recompute the samples. This includes a run cut short by a fault, where both
// hold the periods completed before it.
TEST_P(PeriodLogRuns, WritesTheCsvSampleRecordWrites)
{
    const CircuitParameters p = Circuit(GetParam());
    const LoggedRun run = RunLogged(p);
    ASSERT_EQ(run.record.periods(), run.log.periods());
    std::string text;
    std::vector<double> told;
    SampleBuffers scratch;
    rlc::WriteTransientCsv(
        p, rlc::ComputeTimeStep(p), run.log, scratch, [&](std::string_view piece) { text += piece; },
        [&](double done, std::int64_t total) {
            // Progress is told in periods: the total is the number logged, not NP, and the done
            // value may repeat but not go back.
            EXPECT_EQ(total, run.log.periods());
            if (!told.empty()) {
                EXPECT_GE(done, told.back());
            }
            told.push_back(done);
            return true;
        });
    EXPECT_EQ(text, Csv(run.record));
    // Even a log without periods must report progress once, with 0 done out of 0.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), static_cast<double>(run.log.periods()));
}

// The rows cover even and odd N, the very small N of 1 to 3, a run long enough to be written in
// several chunks, one that faults in period 827 after drawing 826, and one with no periods at all.
INSTANTIATE_TEST_SUITE_P(
    Circuits, PeriodLogRuns,
    testing::Values(LogCase{"Defaults", 1000, 10, 25.0, 10}, LogCase{"OddN", 999, 7, 25.0, 7},
                    LogCase{"NThreeGrowing", 3, 10, 25.0, 10}, LogCase{"NTwo", 2, 12, 25.0, 12},
                    LogCase{"NOne", 1, 5, 25.0, 5},
                    LogCase{"ManyPeriodsAcrossChunks", 100, 900, 25.0, 900},
                    LogCase{"DivergesInPeriod827", 10, 1000, 25.0, 826}, LogCase{"NoPeriods", 1000, 0, 25.0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WriteSteadyStateCsv, WritesTheCsvSampleRecordWrites)
{
    for (const std::int32_t N : {1000, 999, 3, 1}) {
        CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
        p.N = N;
        p.NP = 2;
        const double dt = rlc::ComputeTimeStep(p);
        SampleBuffers b;
        try {
            rlc::RunSteadyState(p, dt, b);
        } catch (const rlc::Fault&) {
            // N = 3 diverges: the buffers it leaves are still a period to write.
        }
        // A steady state is a single period, so the reference record is made for one period,
        // whatever NP says.
        rlc::SampleRecord record(N, dt, 1, false);
        record.Append(1, b);
        std::string text;
        rlc::WriteSteadyStateCsv(N, dt, b, [&](std::string_view piece) { text += piece; });
        EXPECT_EQ(text, Csv(record)) << "N = " << N;
    }
}

TEST(WriteCsv, ProgressCanCancelBetweenChunks)
{
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.NP = 50;
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    PeriodLog log;
    rlc::RunLoggedTransient(p, dt, b, log);
    std::size_t pieces = 0;
    int calls = 0;
    // The progress callback agrees twice and refuses at its third call. Three pieces have been
    // written by then, so progress is asked after a piece is handed over and not before.
    EXPECT_THROW(rlc::WriteTransientCsv(
                     p, dt, log, b, [&](std::string_view) { ++pieces; },
                     [&](double, std::int64_t) { return ++calls < 3; }),
                 rlc::Cancelled);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(pieces, 3u) << "the writer stops at the first progress call that says so";

    // The steady-state writer must also obey a refusal at the very first call, without asking
    // again.
    calls = 0;
    EXPECT_THROW(rlc::WriteSteadyStateCsv(p.N, dt, b, [](std::string_view) {}, [&](double, std::int64_t) {
                     ++calls;
                     return false;
                 }),
                 rlc::Cancelled);
    EXPECT_EQ(calls, 1);
}

// Pins the log's size formula. There is one peak of 8 bytes per period but one starting state more
// than there are periods. For 100000 periods that is 800000 + 1600016 = 2400016 bytes, under the 3
// MiB bound. With N = 1 a state takes 48 bytes instead of 16, so 10 periods need 80 + 528 = 608.
TEST(PeriodLog, KeepsAFewDoublesAPeriod)
{
    // Three doubles a period where N >= 2: the peak and the two values a period reads at its start.
    EXPECT_EQ(PeriodLog::BytesFor(1000, 100000), 100000u * 8u + 100001u * 16u);
    EXPECT_EQ(PeriodLog::BytesFor(1, 10), 10u * 8u + 11u * 48u);
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = 100;
    p.NP = 100000;
    SampleBuffers b;
    PeriodLog log;
    rlc::RunLoggedTransient(p, rlc::ComputeTimeStep(p), b, log);
    EXPECT_EQ(log.periods(), 100000);
    EXPECT_EQ(log.bytes(), PeriodLog::BytesFor(100, 100000));
    EXPECT_LT(log.bytes(), std::size_t{3} << 20);
}

// A fake probe reports 1 MiB free, which makes the refusal the same on any machine. The message
// rounds the need up and the allowance down: about 2.3 MiB is shown as 3, and three quarters of 1
// MiB as 0.
TEST(PeriodLog, IsRefusedWhereItDoesNotFitTheMemory)
{
    const rlc::AvailableMemoryProbe previous =
        rlc::SetAvailableMemoryProbe([] { return std::optional<std::uint64_t>(std::uint64_t{1} << 20); });
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.NP = 100000; // 2.3 MiB of log against the three quarters of 1 MiB
    SampleBuffers b;
    PeriodLog log;
    ExpectExactFault([&] { rlc::RunLoggedTransient(p, rlc::ComputeTimeStep(p), b, log); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per i picchi e gli stati iniziali dei periodi disegnati: servono 3 MiB, se ne "
                "possono usare al più 0 MiB, i tre quarti dei 1 MiB disponibili (NP = 100000). Ridurre NP.");
    // Puts the earlier probe back, or later tests would go on seeing 1 MiB of memory.
    rlc::SetAvailableMemoryProbe(previous);
}

// A range that is only partly logged is refused as a whole: periods 2 and 3 exist, but 2 to 4 is
// still a fault. Period 0 is refused because counting starts at 1.
TEST(ReplayPeriods, RefusesAnotherNOrPeriodsNotLogged)
{
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.NP = 3;
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    PeriodLog log;
    rlc::RunLoggedTransient(p, dt, b, log);
    ExpectExactFault([&] { rlc::ReplayPeriods(p, dt, log, 2, 4, {}); }, FaultKind::SubscriptOutOfRange,
                "Indice fuori dall'intervallo nel registro dei periodi: i periodi da 2 a 4 non sono tutti registrati, "
                "ci sono i periodi da 1 a 3.");
    ExpectExactFault([&] { rlc::ReplayPeriods(p, dt, log, 0, 1, {}); }, FaultKind::SubscriptOutOfRange,
                "Indice fuori dall'intervallo nel registro dei periodi: i periodi da 0 a 1 non sono tutti registrati, "
                "ci sono i periodi da 1 a 3.");
    p.N = 999;
    // Period 1 is logged, so the changed N is the only thing left to refuse. A starting state
    // recorded for one N does not describe a run with another.
    ExpectExactFault([&] { rlc::ReplayPeriods(p, dt, log, 1, 1, {}); }, FaultKind::InvalidArgument,
                "Argomento non valido nel registro dei periodi: è stato fatto per N = 1000, non per N = 999.");
    bool called = false;
    p.N = 1000;
    // A first period one past the last means an empty stretch, which is valid and raises no fault.
    // N is set back to 1000 beforehand so that the check on N does not get in the way.
    rlc::ReplayPeriods(p, dt, log, 3, 2, [&](auto, const auto&) { called = true; });
    EXPECT_FALSE(called) << "an empty stretch replays nothing";
}

} // namespace
