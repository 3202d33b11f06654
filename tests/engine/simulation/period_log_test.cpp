/*
 * Runs transients and steady states and checks what is kept of them: the log of each period's peak
 * and starting state, the periods replayed from it, and the CSV text. RunLogged copies the buffers
 * at each callback, and these copies are the reference for ReplayPeriods and, through PlainCsv,
 * for WriteTransientCsv. A log is filled by RunLoggedTransient first and then read with the same
 * circuit and dt, since replaying computes the samples again from the logged states. Further tests
 * cover the column of the exact current, cancelling, the memory limit, refused stretches and the
 * loop equation read back from the text.
 */
#include "core/circuit_parameters.h"
#include "csv_checks.h"
#include "engine_test_support.h"
#include "simulation/exact_solution.h"
#include "core/fault.h"
#include "core/memory_guard.h"
#include "simulation/period_log.h"
#include "simulation/period_stepper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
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

// One transient to log. N chooses the layout of the samples and of the logged state, NP and R
// decide how far the run gets.
struct LogCase {
    const char* name;
    std::int32_t N;
    std::int32_t NP;
    double R;
    std::int32_t periodsDrawn; // fewer than NP where the run faults
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

// Starts from the program's default texts and replaces three fields, so the time step still has to
// be computed from the result.
CircuitParameters Circuit(const LogCase& c)
{
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = c.N;
    p.NP = c.NP;
    p.R = c.R;
    return p;
}

// What a transient run handed its callback, period by period, with the log it filled.
struct LoggedRun {
    std::vector<SampleBuffers> buffers;
    std::vector<double> peaks;
    PeriodLog log;
    bool faulted = false;
};

// Runs the transient once and keeps a full copy of every period beside the log. A fault is caught
// rather than passed on, so the periods completed before it can still be replayed and written.
LoggedRun RunLogged(const CircuitParameters& p)
{
    LoggedRun run;
    SampleBuffers b;
    const double dt = rlc::ComputeTimeStep(p);
    try {
        rlc::RunLoggedTransient(p, dt, b, run.log, [&](std::int32_t k, double peak) {
            EXPECT_EQ(k, static_cast<std::int32_t>(run.buffers.size()) + 1);
            EXPECT_EQ(run.log.periods(), k) << "the log has the period before the callback sees it";
            // The same b is filled again for the next period, so the samples must be copied here;
            // a reference would show the last period everywhere.
            run.buffers.push_back(b);
            run.peaks.push_back(peak);
        });
    } catch (const rlc::Fault&) {
        run.faulted = true;
    }
    return run;
}

// The CSV of the periods kept, written plainly row by row, each number on its own in its shortest round trip.
std::string Field(double value)
{
    // The shortest form that reads back as the same double takes at most 24 characters, as in
    // -1.7976931348623157e+308, so 40 are enough. to_chars writes no terminator, hence the string
    // is built from the two pointers.
    char text[40];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Row 1 of a period holds the state the period starts from (the one before's end, rest for the first; a steady
// state's own, and for N = 1 the buffers' own) with vL for the source there.
std::string PlainCsv(const std::vector<SampleBuffers>& periods, std::int32_t N, double dt, bool numbered, double R)
{
    std::string text = numbered ? "periodo,t [s],e [V],iserie [A],vC [V],vL [V]\n" : "t [s],e [V],iserie [A],vC [V],vL [V]\n";
    for (std::size_t k = 0; k < periods.size(); ++k)
        for (std::size_t j = 1; j <= static_cast<std::size_t>(N); ++j) {
            const SampleBuffers& b = periods[k];
            double i = b.iserie()[j], vC = b.vC()[j], vL = b.vL()[j];
            if (j == 1) {
                // Sample 1 of a finished period holds its end state, which is where the next one
                // starts. So row 1 of period k + 1 takes iserie and vC from periods[k - 1], and
                // the first period takes zeros.
                if (numbered && N >= 2) {
                    i = k == 0 ? 0.0 : periods[k - 1].iserie()[1];
                    vC = k == 0 ? 0.0 : periods[k - 1].vC()[1];
                }
                // The order of the subtractions matters because the texts are compared to the last
                // digit, and e - (vC + R * i) may round differently. With e = 10, vC = 43.95, R =
                // 25 and i = 0.09977 it gives -33.95 - 2.494 = -36.444.
                vL = (b.e()[1] - vC) - R * i;
            }
            if (numbered)
                text += std::to_string(k + 1) + ",";
            // Time starts again from 0 in each period and is a product, not a running sum, so
            // rounding errors do not pile up along the rows.
            text += Field(static_cast<double>(j - 1) * dt) + "," + Field(b.e()[j]) + "," + Field(i) + "," + Field(vC) +
                    "," + Field(vL) + "\n";
        }
    return text;
}

class PeriodLogRuns : public testing::TestWithParam<LogCase> {};

// Replays the whole log and then its second half, and compares each period with the copy taken
// while it ran.
TEST_P(PeriodLogRuns, ReplaysEveryPeriodBitForBit)
{
    const CircuitParameters p = Circuit(GetParam());
    const LoggedRun run = RunLogged(p);
    // These two stop the test on failure, because the replays below use the period number as an
    // index into the copies.
    ASSERT_EQ(run.log.periods(), GetParam().periodsDrawn);
    ASSERT_EQ(run.faulted, GetParam().periodsDrawn < p.NP);
    EXPECT_EQ(std::vector<double>(run.log.peaks().begin(), run.log.peaks().end()), run.peaks);

    const double dt = rlc::ComputeTimeStep(p);
    std::int32_t next = 1;
    // next advances once a call, so a period skipped, repeated or out of order fails at once; its
    // final value below shows that none is missing at the end. An empty log asks for periods 1 to
    // 0 and leaves next at 1.
    rlc::ReplayPeriods(p, dt, run.log, 1, run.log.periods(), [&](std::int32_t k, const SampleBuffers& b) {
        ASSERT_EQ(k, next++);
        EXPECT_TRUE(b == run.buffers[static_cast<std::size_t>(k - 1)]) << "period " << k;
        EXPECT_EQ(rlc::FindPeakCurrent(b, p.N), run.peaks[static_cast<std::size_t>(k - 1)]) << "period " << k;
    });
    EXPECT_EQ(next, run.log.periods() + 1);

    // A stretch from the middle starts from its own period's state, not from rest.
    const std::int32_t middle = std::max(1, (run.log.periods() + 1) / 2);
    // For 10 periods the middle is (10 + 1) / 2 = 5, for 826 it is 413. With no periods it is held
    // at 1, which again makes the stretch empty.
    next = middle;
    SampleBuffers reused;
    // Size 7 is the N of none of the cases, so the replay has to bring the caller's buffers to the
    // right size by itself.
    reused.Reallocate(7);
    rlc::ReplayPeriods(p, dt, run.log, middle, run.log.periods(), reused, [&](std::int32_t k, const SampleBuffers& b) {
        ASSERT_EQ(k, next++);
        EXPECT_TRUE(b == run.buffers[static_cast<std::size_t>(k - 1)]) << "period " << k;
    });
}

// Compares the whole text with PlainCsv, so headers, row order, numbering and every digit count. A
// run that faulted is written up to its last complete period.
TEST_P(PeriodLogRuns, WritesEveryPeriodAsItRan)
{
    const CircuitParameters p = Circuit(GetParam());
    const LoggedRun run = RunLogged(p);
    std::string text;
    std::vector<double> told;
    SampleBuffers scratch;
    rlc::WriteTransientCsv(
        p, rlc::ComputeTimeStep(p), run.log, scratch, [&](std::string_view piece) { text += piece; },
        [&](double done, std::int64_t total) {
            // Progress is counted in periods, possibly in fractions of one, against a total that
            // stays the same through the writing.
            EXPECT_EQ(total, run.log.periods());
            if (!told.empty()) {
                EXPECT_GE(done, told.back());
            }
            told.push_back(done);
            // Returning true lets the writer go on; false would end it with Cancelled.
            return true;
        });
    EXPECT_EQ(text, PlainCsv(run.buffers, p.N, rlc::ComputeTimeStep(p), true, p.R));
    // Progress is told at least once even for a log without periods, where the last value is 0 out
    // of 0.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), static_cast<double>(run.log.periods()));
}

// The cases cover even and odd N, the small N of 3, 2 and 1, a run of 900 periods, one that ends
// in a fault and one with nothing to draw. In the diverging case 826 of 1000 periods are complete,
// so the fault belongs to period 827.
INSTANTIATE_TEST_SUITE_P(
    Circuits, PeriodLogRuns,
    testing::Values(LogCase{"Defaults", 1000, 10, 25.0, 10}, LogCase{"OddN", 999, 7, 25.0, 7},
                    LogCase{"NThreeGrowing", 3, 10, 25.0, 10}, LogCase{"NTwo", 2, 12, 25.0, 12},
                    LogCase{"NOne", 1, 5, 25.0, 5},
                    LogCase{"ManyPeriodsAcrossChunks", 100, 900, 25.0, 900},
                    LogCase{"DivergesInPeriod827", 10, 1000, 25.0, 826}, LogCase{"NoPeriods", 1000, 0, 25.0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WriteSteadyStateCsv, WritesThePeriodInTheBuffers)
{
    // For a steady state row 1 comes from the buffers themselves at each of these N, as there is
    // no earlier period to take a starting state from.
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
        std::string text;
        rlc::WriteSteadyStateCsv(p, dt, b, [&](std::string_view piece) { text += piece; });
        EXPECT_EQ(text, PlainCsv({b}, N, dt, false, p.R)) << "N = " << N;
    }
}

TEST(WriteSteadyStateCsv, ExtremeNumbersKeepTheirDigits)
{
    SampleBuffers b;
    b.Reallocate(3);
    // The largest magnitude, the smallest subnormal and negative zero are the values where a
    // formatter would most easily lose digits or the sign. The subnormal comes out as 5e-324, its
    // shortest form that reads back the same, and 0.1 * 3 as 0.30000000000000004.
    const double values[] = {-1.7976931348623157e308, 4.9406564584124654e-324, -0.0};
    for (std::size_t j = 1; j <= 3; ++j) {
        b.e()[j] = values[j - 1];
        b.iserie()[j] = 0.1 * double(j);
    }
    std::string text;
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = 3;
    rlc::WriteSteadyStateCsv(p, 1.0 / 3.0, b, [&](std::string_view piece) { text += piece; });
    // Row 1's vL is the loop's: e − vC − R·iserie = −1.797e308 − 25 × 0.1.
    EXPECT_EQ(text, "t [s],e [V],iserie [A],vC [V],vL [V]\n"
                    "0,-1.7976931348623157e+308,0.1,0,-1.7976931348623157e+308\n"
                    "0.3333333333333333,5e-324,0.2,0,0\n"
                    "0.6666666666666666,-0,0.30000000000000004,0,0\n");
}

// A steady state and a transient of the default circuit at a small N, with the exact current as the last column.
class ExactColumn : public testing::TestWithParam<bool> {};

// Writes the table with the exact current added, parses it and checks each row twice: the sampled
// columns against the buffers, and the last column against the exact solution at the row's time.
TEST_P(ExactColumn, HoldsTheExactCurrentAtEachRowsTime)
{
    const bool transient = GetParam();
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = transient ? 999 : 1000;
    p.NP = 4;
    const double dt = rlc::ComputeTimeStep(p);
    const rlc::ExactSolution exact(p);
    SampleBuffers b;
    std::string text;
    const rlc::TextSink sink = [&](std::string_view piece) { text += piece; };
    std::vector<SampleBuffers> periods;
    if (transient) {
        PeriodLog log;
        rlc::RunLoggedTransient(p, dt, b, log, [&](std::int32_t, double) { periods.push_back(b); });
        // The periods are rebuilt in buffers of their own, from the log; the copies in periods
        // serve for the comparison alone.
        SampleBuffers replay;
        rlc::WriteTransientCsv(p, dt, log, replay, sink, {}, &exact);
    } else {
        rlc::RunSteadyState(p, dt, b);
        periods.push_back(b);
        rlc::WriteSteadyStateCsv(p, dt, b, sink, {}, &exact);
    }
    const rlc::testing_support::CsvTable table = rlc::testing_support::ParseCsv(text);
    EXPECT_EQ(table.header, std::string(transient ? "periodo," : "") + "t [s],e [V],iserie [A],vC [V],vL [V],iserie esatta [A]");
    ASSERT_EQ(table.rows.size(), periods.size() * static_cast<std::size_t>(p.N));
    // Index of the time column, which moves right by one when the period number comes first. Six
    // columns follow from there: time, four samples and the exact current.
    const std::size_t first = transient ? 1 : 0;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // Rows run through all samples of a period before the next one. With N = 999, row 998 is
        // period 1 sample 999, and row 999 is period 2 sample 1.
        const std::size_t k = r / static_cast<std::size_t>(p.N) + 1, j = r % static_cast<std::size_t>(p.N) + 1;
        const std::vector<std::string>& row = table.rows[r];
        ASSERT_EQ(row.size(), first + 6) << r;
        const std::vector<std::string> samples(row.begin(), row.end() - 1);
        // State expected in row 1: none given for a steady state, which uses its own sample, rest
        // for the first period, and the end of the period before for the others. That end is in
        // periods[k - 2], as k counts from 1 and the vector from 0.
        const std::optional<std::pair<double, double>> start =
            !transient ? std::nullopt
            : k == 1   ? std::optional(std::pair{0.0, 0.0})
                       : std::optional(std::pair{periods[k - 2].iserie()[1], periods[k - 2].vC()[1]});
        EXPECT_EQ(rlc::testing_support::SampleRowDifference(samples, first, periods[k - 1], j, dt, p.R, start), "") << r;
        const double t = static_cast<double>(j - 1) * dt;
        // The transient depends on the period as well as on the time within it, while a steady
        // state is the same in every period and takes the time alone.
        const double expected = transient ? exact.TransientAt(static_cast<std::int64_t>(k), t).iserie
                                          : exact.SteadyStateAt(t).iserie;
        const std::optional<double> written = rlc::testing_support::Number(row.back());
        ASSERT_TRUE(written.has_value()) << r;
        // Comparing bits rather than values also tells 0 from -0, and shows that the text lost
        // nothing of the double.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*written), std::bit_cast<std::uint64_t>(expected)) << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Graphs, ExactColumn, testing::Values(false, true),
                         [](const auto& row) { return row.param ? std::string("Transient") : std::string("SteadyState"); });

// The buffers here are filled by hand, not by a run, to show that the exact column comes from the
// circuit and the time alone. In row 1 vL follows from the loop, 0 - 0 - 25 × 0.25 = -6.25; the
// other rows show the buffer's own 0.
TEST(ExactColumn, LiteralAtFourSamples)
{
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = 4;
    p.NP = 2;
    const double dt = 1e-3;
    const rlc::ExactSolution exact(p);
    SampleBuffers b;
    b.Reallocate(4);
    for (std::size_t j = 1; j <= 4; ++j)
        b.iserie()[j] = 0.25 * double(j);
    std::string text;
    rlc::WriteSteadyStateCsv(p, dt, b, [&](std::string_view piece) { text += piece; }, {}, &exact);
    EXPECT_EQ(text, "t [s],e [V],iserie [A],vC [V],vL [V],iserie esatta [A]\n"
                    "0,0,0.25,0,-6.25,-0.013869294639377933\n"
                    "0.001,0,0.5,0,0,0.22184762707015937\n"
                    "0.002,0,0.75,0,0,0.2249397305629692\n"
                    "0.003,0,1,0,0,0.04434785872970489\n");
}

// Fixes the full text of two short periods. In the second row e and vC are 0, so vL is -25 ×
// 0.20964 = -5.24109; the state in the last row of period 1 is not yet the one that opens period
// 2.
TEST(ExactColumn, LiteralAtThreeSamplesFromRest)
{
    // At N = 3 the stepping grows from period to period; the exact run from rest starts at 0 and settles.
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = 3;
    p.NP = 2;
    const double dt = rlc::ComputeTimeStep(p);
    const rlc::ExactSolution exact(p);
    SampleBuffers b, replay;
    PeriodLog log;
    rlc::RunLoggedTransient(p, dt, b, log);
    std::string text;
    rlc::WriteTransientCsv(p, dt, log, replay, [&](std::string_view piece) { text += piece; }, {}, &exact);
    // Row 1 of each period holds the state it starts from: rest, then the end of period 1.
    EXPECT_EQ(text, "periodo,t [s],e [V],iserie [A],vC [V],vL [V],iserie esatta [A]\n"
                    "1,0,10,0,0,10,0\n"
                    "1,0.0020964360587002098,0,0.20964360587002095,0,-5.2410901467505235,0.06771625543441655\n"
                    "1,0.0041928721174004195,0,0.09976750216455924,43.95044148218469,-46.444629036298664,-0.1270478857093099\n"
                    "2,0,10,0.09976750216455924,43.95044148218469,-36.444629036298664,-0.003452904916504838\n"
                    "2,0.0020964360587002098,0,-0.6642708424119328,64.866060384608,-48.259289324309684,0.14552946054945073\n"
                    "2,0.0041928721174004195,0,-1.6759959854792217,-74.39407429294604,116.29397392992658,-0.18337860712678322\n");
}

// With R = 0 the exact solution can still be constructed, since a transient has one; the fault
// comes when the writer needs its steady state.
TEST(ExactColumn, SteadyStateWithoutOneIsAFault)
{
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.R = 0.0;
    p.N = 2;
    const rlc::ExactSolution exact(p);
    SampleBuffers b;
    b.Reallocate(2);
    bool written = false;
    EXPECT_THROW(rlc::WriteSteadyStateCsv(p, 1e-3, b, [&](std::string_view) { written = true; }, {}, &exact), rlc::Fault);
    EXPECT_FALSE(written) << "nothing is written before the fault";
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
    // The third call is the first to return false, as ++calls < 3 holds for 1 and 2. Three pieces
    // for three calls show that progress is asked after each piece, so the piece just written has
    // already reached the sink when the writer stops.
    EXPECT_THROW(rlc::WriteTransientCsv(
                     p, dt, log, b, [&](std::string_view) { ++pieces; },
                     [&](double, std::int64_t) { return ++calls < 3; }),
                 rlc::Cancelled);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(pieces, 3u) << "the writer stops at the first progress call that says so";

    calls = 0;
    // A single period can be cancelled too, here at the very first call.
    EXPECT_THROW(rlc::WriteSteadyStateCsv(p, dt, b, [](std::string_view) {}, [&](double, std::int64_t) {
                     ++calls;
                     return false;
                 }),
                 rlc::Cancelled);
    EXPECT_EQ(calls, 1);
}

TEST(PeriodLog, KeepsAFewDoublesAPeriod)
{
    // Three doubles a period where N >= 2: the peak and the two values a period reads at its start.
    EXPECT_EQ(PeriodLog::BytesFor(1000, 100000), 100000u * 8u + 100001u * 16u);
    // For N = 1 a state takes 48 bytes, six doubles instead of two. There is one state more than
    // there are periods, the start of the first and the end of each, so this is 80 + 528 = 608
    // bytes.
    EXPECT_EQ(PeriodLog::BytesFor(1, 10), 10u * 8u + 11u * 48u);
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.N = 100;
    p.NP = 100000;
    SampleBuffers b;
    PeriodLog log;
    rlc::RunLoggedTransient(p, rlc::ComputeTimeStep(p), b, log);
    EXPECT_EQ(log.periods(), 100000);
    EXPECT_EQ(log.bytes(), PeriodLog::BytesFor(100, 100000));
    // The log takes 2,400,016 bytes for 100000 periods, below the 3,145,728 of 3 MiB.
    EXPECT_LT(log.bytes(), std::size_t{3} << 20);
}

TEST(PeriodLog, IsRefusedWhereItDoesNotFitTheMemory)
{
    // Replaces the source of the free memory figure with a fixed 1 MiB, so the refusal does not
    // depend on the machine. The earlier probe is kept to be put back at the end, or later tests
    // would see this figure too.
    const rlc::AvailableMemoryProbe previous =
        rlc::SetAvailableMemoryProbe([] { return std::optional<std::uint64_t>(std::uint64_t{1} << 20); });
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.NP = 100000; // 2.3 MiB of log against the three quarters of 1 MiB
    SampleBuffers b;
    PeriodLog log;
    // The message rounds the need up and the allowance down: 2.29 MiB becomes 3, and 0.75 MiB
    // becomes 0.
    ExpectExactFault([&] { rlc::RunLoggedTransient(p, rlc::ComputeTimeStep(p), b, log); }, FaultKind::OutOfMemory,
                "Memoria insufficiente per i picchi e gli stati iniziali dei periodi disegnati: servono 3 MiB, se ne "
                "possono usare al più 0 MiB, i tre quarti dei 1 MiB disponibili (NP = 100000). Ridurre NP.");
    rlc::SetAvailableMemoryProbe(previous);
}

TEST(ReplayPeriods, RefusesAnotherNOrPeriodsNotLogged)
{
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.NP = 3;
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    PeriodLog log;
    rlc::RunLoggedTransient(p, dt, b, log);
    // The stretch is refused as a whole although periods 2 and 3 are logged. The one from 0 to 1
    // below fails likewise, because periods count from 1.
    ExpectExactFault([&] { rlc::ReplayPeriods(p, dt, log, 2, 4, {}); }, FaultKind::SubscriptOutOfRange,
                "Indice fuori dall'intervallo nel registro dei periodi: i periodi da 2 a 4 non sono tutti registrati, "
                "ci sono i periodi da 1 a 3.");
    ExpectExactFault([&] { rlc::ReplayPeriods(p, dt, log, 0, 1, {}); }, FaultKind::SubscriptOutOfRange,
                "Indice fuori dall'intervallo nel registro dei periodi: i periodi da 0 a 1 non sono tutti registrati, "
                "ci sono i periodi da 1 a 3.");
    // The logged state means something for the N it was made with, so another N is refused even
    // where the period asked for exists.
    p.N = 999;
    ExpectExactFault([&] { rlc::ReplayPeriods(p, dt, log, 1, 1, {}); }, FaultKind::InvalidArgument,
                "Argomento non valido nel registro dei periodi: è stato fatto per N = 1000, non per N = 999.");
    bool called = false;
    p.N = 1000;
    // A last period just before the first is a valid empty stretch, not a range error; a log
    // without periods relies on this when it is replayed from 1 to 0.
    rlc::ReplayPeriods(p, dt, log, 3, 2, [&](auto, const auto&) { called = true; });
    EXPECT_FALSE(called) << "an empty stretch replays nothing";
}

struct ExactColumnCase {
    const char* name;
    double R, C;
    bool steadyState;
    const char* missing; // the start of why the column is left out, empty where it is written
};

void PrintTo(const ExactColumnCase& c, std::ostream* os) { *os << c.name; }

class ExactCsvColumn : public testing::TestWithParam<ExactColumnCase> {};

// A column is either present with an empty reason and 8 bytes a row, or absent with a reason and
// no bytes. These have to agree, as the size is asked for whether or not the column exists.
TEST_P(ExactCsvColumn, IsLeftOutWithTheFaultThatStopsIt)
{
    const ExactColumnCase& c = GetParam();
    CircuitParameters p = rlc::testing_support::DefaultParameters();
    p.R = c.R;
    p.C = c.C;
    const rlc::ExactCsvColumn column = rlc::ChooseExactCsvColumn(p, c.steadyState);
    const std::string missing = c.missing;
    EXPECT_EQ(column.get() == nullptr, !missing.empty());
    // Compares only the beginning, as long as the row's text. For an empty one this line holds
    // whatever the reason is, and the check on get() decides.
    EXPECT_EQ(column.missing.substr(0, missing.size()), missing);
    EXPECT_EQ(column.BytesFor(1000), missing.empty() ? 8000u : 0u);
}

// R = -5 appears twice because the choice depends on the graph: the growing transient has an exact
// current, the steady state does not. With C = 0 there is no exact solution at all, so the
// transient loses the column as well.
INSTANTIATE_TEST_SUITE_P(
    Circuits, ExactCsvColumn,
    testing::Values(ExactColumnCase{"SteadyState", 25, 1e-5, true, ""},
                    ExactColumnCase{"TransientOfACircuitWithoutSteadyState", -5, 1e-5, false, ""},
                    ExactColumnCase{"SteadyStateOfACircuitWithoutOne", -5, 1e-5, true,
                                    "Argomento non valido nella soluzione esatta: il circuito non ha uno stato di "
                                    "regime, con R negativa"},
                    ExactColumnCase{"NoExactSolution", 25, 0, false, "Divisione per zero nella soluzione esatta: il campo C vale 0."}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace

namespace {

// Each exported row satisfies the loop equation e = vC + vL + R·iserie to rounding: sample 1 included, which holds
// the state its period starts from rather than the one the period copy leaves there.
struct LoopCase {
    const char* name;
    double R;
    std::int32_t N;
    bool transient;
};

class LoopEquation : public testing::TestWithParam<LoopCase> {};

// Works on the numbers parsed from the text, so it checks what a reader of the exported file would
// get, without comparing it with the buffers.
TEST_P(LoopEquation, HoldsInEveryRow)
{
    CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    p.R = GetParam().R;
    p.N = GetParam().N;
    p.NP = 4;
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers b;
    std::string text;
    const rlc::TextSink sink = [&](std::string_view piece) { text += piece; };
    if (GetParam().transient) {
        PeriodLog log;
        rlc::RunLoggedTransient(p, dt, b, log);
        SampleBuffers replay;
        rlc::WriteTransientCsv(p, dt, log, replay, sink);
    } else {
        rlc::RunSteadyState(p, dt, b);
        rlc::WriteSteadyStateCsv(p, dt, b, sink);
    }
    const rlc::testing_support::CsvTable table = rlc::testing_support::ParseCsv(text);
    const std::size_t first = GetParam().transient ? 2 : 1; // e's column
    ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(p.N) * (GetParam().transient ? 4u : 1u));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        const double e = *rlc::testing_support::Number(row[first]), i = *rlc::testing_support::Number(row[first + 1]),
                     vC = *rlc::testing_support::Number(row[first + 2]), vL = *rlc::testing_support::Number(row[first + 3]);
        // The tolerance grows with the size of the terms, not with their sum, which may nearly
        // cancel. In the first row of a transient e = 10, vC = 0, vL = 10 and i = 0 give a scale
        // of 20, so 2e-12 is allowed.
        const double scale = std::abs(e) + std::abs(vC) + std::abs(vL) + std::abs(p.R * i);
        EXPECT_LE(std::abs(e - (vC + vL + p.R * i)), 1e-13 * scale) << "row " << r << ": " << e << " " << i << " " << vC << " " << vL;
    }
    // The first row starts the period: from rest for a transient, where e is the source's high level.
    EXPECT_EQ(*rlc::testing_support::Number(table.rows[0][first]), 10.0);
    if (GetParam().transient) {
        // At rest the capacitor has no voltage and no current flows through R, so the whole 10 V
        // of the source falls on the inductor.
        EXPECT_EQ(*rlc::testing_support::Number(table.rows[0][first + 2]), 0.0);
        EXPECT_EQ(*rlc::testing_support::Number(table.rows[0][first + 3]), 10.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, LoopEquation,
    testing::Values(LoopCase{"SteadyStateDefaults", 25.0, 1000, false}, LoopCase{"SteadyStateOddN", 25.0, 999, false},
                    LoopCase{"SteadyStateOverdamped", 1000.0, 500, false},
                    LoopCase{"TransientDefaults", 25.0, 1000, true}, LoopCase{"TransientOddN", 25.0, 999, true},
                    LoopCase{"TransientHighQ", 2.5, 2000, true}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
