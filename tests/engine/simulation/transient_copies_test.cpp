#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "simulation/period_cycle.h"
#include "simulation/period_log.h"
#include "simulation/period_stepper.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::PeriodLog;
using rlc::SampleBuffers;
using rlc::TransientSteps;

struct CopiesCase {
    const char* name;
    std::int32_t N;
    std::int32_t NP;
    double R;     // 0 keeps the default
    bool repeats; // whether the run's period-start state repeats within NP periods
};

void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.name; }

CircuitParameters Circuit(const CopiesCase& c)
{
    CircuitParameters p = rlc::testing_support::DefaultParameters();
    p.N = c.N;
    p.NP = c.NP;
    if (c.R > 0.0)
        p.R = c.R;
    return p;
}

// Every bit of every element of the four buffers, folded.
std::uint64_t Fingerprint(const SampleBuffers& b)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (const rlc::SampleColumn c : rlc::kSampleColumns)
        for (const double x : b.column(c))
            h = (h ^ std::bit_cast<std::uint64_t>(x)) * 1099511628211ULL;
    return h;
}

// What a run handed its callback, period by period, and what it logged.
struct LoggedRun {
    std::vector<std::uint64_t> samples;
    std::vector<std::uint64_t> peaks;
    std::int32_t copies = 0;
    PeriodLog log;
    SampleBuffers last;
};

LoggedRun RunWith(const CircuitParameters& p, TransientSteps steps)
{
    LoggedRun run;
    const double dt = rlc::ComputeTimeStep(p);
    rlc::RunLoggedTransient(
        p, dt, run.last, run.log,
        [&](std::int32_t k, std::int32_t original, const SampleBuffers& samples, double peak) {
            EXPECT_EQ(k, static_cast<std::int32_t>(run.samples.size()) + 1);
            EXPECT_LE(original, k);
            run.copies += original != k ? 1 : 0;
            run.samples.push_back(Fingerprint(samples));
            run.peaks.push_back(std::bit_cast<std::uint64_t>(peak));
        },
        {}, steps);
    return run;
}

std::vector<std::uint64_t> Replayed(const CircuitParameters& p, const PeriodLog& log, std::int32_t first,
                                    std::int32_t last)
{
    std::vector<std::uint64_t> fingerprints;
    rlc::ReplayPeriods(p, rlc::ComputeTimeStep(p), log, first, last,
                       [&](std::int32_t, const SampleBuffers& b) { fingerprints.push_back(Fingerprint(b)); });
    return fingerprints;
}

class TransientCopies : public ::testing::TestWithParam<CopiesCase> {};

// Once the start of a period repeats, the periods left are copies with bit for bit the samples and peaks of the full
// stepping, the log holds the cycle once, and a replay of any periods, copies or not, gives the same samples.
TEST_P(TransientCopies, MatchTheFullSteppingBitForBit)
{
    const CircuitParameters p = Circuit(GetParam());
    const LoggedRun full = RunWith(p, TransientSteps::Every);
    const LoggedRun copied = RunWith(p, TransientSteps::UntilRepeat);
    ASSERT_EQ(copied.samples.size(), full.samples.size());
    EXPECT_EQ(full.copies, 0);
    EXPECT_EQ(copied.copies > 0, GetParam().repeats);
    for (std::size_t k = 0; k < full.samples.size(); ++k) {
        ASSERT_EQ(copied.samples[k], full.samples[k]) << "period " << k + 1;
        ASSERT_EQ(copied.peaks[k], full.peaks[k]) << "period " << k + 1;
    }
    EXPECT_EQ(Fingerprint(copied.last), Fingerprint(full.last));
    ASSERT_EQ(copied.log.periods(), p.NP);
    EXPECT_EQ(copied.log.recorded(), p.NP - copied.copies);
    for (std::int32_t k = 1; k <= p.NP; ++k)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(copied.log.Peak(k)), full.peaks[static_cast<std::size_t>(k - 1)]);
    // The log holds the settling and the cycle, never NP periods.
    if (GetParam().repeats) {
        EXPECT_LE(copied.log.bytes(), PeriodLog::BytesFor(p.N, rlc::PeriodCycleFinder::kMaxRemembered));
    }
    // From the start, from inside the settling, from a copy, to the end.
    for (const std::int32_t first : {1, p.NP / 3, p.NP - 7}) {
        const std::vector<std::uint64_t> replayed = Replayed(p, copied.log, first, p.NP);
        ASSERT_EQ(replayed.size(), static_cast<std::size_t>(p.NP - first + 1));
        for (std::size_t j = 0; j < replayed.size(); ++j)
            ASSERT_EQ(replayed[j], full.samples[static_cast<std::size_t>(first - 1) + j]) << "from " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Circuits, TransientCopies,
    ::testing::Values(CopiesCase{"defaults", 1000, 2000, 0.0, true}, CopiesCase{"R5", 200, 100000, 5.0, true},
                      CopiesCase{"R07", 1000, 20000, 0.7, true}, CopiesCase{"R07Settling", 1000, 12000, 0.7, false},
                      CopiesCase{"NTwo", 2, 100000, 5.0, true}, CopiesCase{"NOne", 1, 1000, 5.0, true},
                      CopiesCase{"OddN", 333, 30000, 2.0, true}),
    [](const ::testing::TestParamInfo<CopiesCase>& row) { return std::string(row.param.name); });

// The CSV of a run with copies, streamed period by period, is the full stepping's byte for byte.
TEST(TransientCopies, WriteTheFullSteppingsCsv)
{
    CircuitParameters p = rlc::testing_support::DefaultParameters();
    p.N = 200;
    p.NP = 300;
    const double dt = rlc::ComputeTimeStep(p);
    std::string texts[2];
    int copies = 0;
    for (const TransientSteps steps : {TransientSteps::Every, TransientSteps::UntilRepeat}) {
        SampleBuffers buffers;
        PeriodLog log;
        rlc::RunLoggedTransient(
            p, dt, buffers, log, [&](std::int32_t k, std::int32_t original, const SampleBuffers&, double) {
                copies += k != original ? 1 : 0;
            },
            {}, steps);
        SampleBuffers replay;
        rlc::WriteTransientCsv(p, dt, log, replay,
                               [&](std::string_view piece) { texts[steps == TransientSteps::Every].append(piece); });
    }
    EXPECT_GT(copies, 0);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_FALSE(texts[0].empty());
}

// What a run handed its callback, with the cycle's samples kept under a limit, and whether each copy's samples were
// the run's own buffers, stepped again, rather than kept ones.
struct LimitedRun {
    std::vector<std::uint64_t> samples;
    std::vector<std::uint64_t> peaks;
    std::set<std::int32_t> originals; // of the copies: the cycle's periods
    std::int32_t copies = 0;
    std::int32_t steppedAgain = 0;
    std::uint64_t last = 0;
};

LimitedRun RunKeeping(const CircuitParameters& p, TransientSteps steps, std::uint64_t maxKeptBytes)
{
    LimitedRun run;
    SampleBuffers buffers;
    rlc::detail::RunTransientWithCopies(
        p, rlc::ComputeTimeStep(p), buffers,
        [&](std::int32_t k, std::int32_t original, const SampleBuffers& samples, double peak) {
            if (original != k) {
                ++run.copies;
                run.originals.insert(original);
                run.steppedAgain += &samples == &buffers ? 1 : 0;
            }
            run.samples.push_back(Fingerprint(samples));
            run.peaks.push_back(std::bit_cast<std::uint64_t>(peak));
        },
        {}, steps, maxKeptBytes);
    run.last = Fingerprint(buffers);
    return run;
}

class CycleSampleLimit : public ::testing::TestWithParam<CopiesCase> {};

// A cycle whose samples take up to the limit is kept once and its copies given from there; one byte over it, every
// copy is stepped again from the state it starts from. Both ways give the full stepping's samples bit for bit.
TEST_P(CycleSampleLimit, KeptOrSteppedAgainTheCopiesAreTheFullSteppings)
{
    const CircuitParameters p = Circuit(GetParam());
    const LimitedRun full = RunKeeping(p, TransientSteps::Every, std::numeric_limits<std::uint64_t>::max());
    const LimitedRun program = RunKeeping(p, TransientSteps::UntilRepeat, rlc::kMaxCycleSampleBytes);
    ASSERT_GT(program.copies, 0);
    const std::uint64_t cycleBytes = program.originals.size() * SampleBuffers::BytesFor(p.N);
    ASSERT_LE(cycleBytes, rlc::kMaxCycleSampleBytes); // the small circuits here fit within the program's limit
    EXPECT_EQ(rlc::kMaxCycleSampleBytes, std::uint64_t{32} * 1024 * 1024);
    struct Limit {
        std::uint64_t bytes;
        bool kept;
    };
    for (const Limit limit : {Limit{rlc::kMaxCycleSampleBytes, true}, Limit{cycleBytes, true},
                              Limit{cycleBytes - 1, false}, Limit{0, false}}) {
        const LimitedRun run = limit.bytes == rlc::kMaxCycleSampleBytes
                                   ? program
                                   : RunKeeping(p, TransientSteps::UntilRepeat, limit.bytes);
        SCOPED_TRACE("limit " + std::to_string(limit.bytes) + " of a cycle of " + std::to_string(cycleBytes) + " bytes");
        EXPECT_EQ(run.copies, program.copies);
        EXPECT_EQ(run.steppedAgain, limit.kept ? 0 : run.copies);
        ASSERT_EQ(run.samples.size(), full.samples.size());
        for (std::size_t k = 0; k < full.samples.size(); ++k) {
            ASSERT_EQ(run.samples[k], full.samples[k]) << "period " << k + 1;
            ASSERT_EQ(run.peaks[k], full.peaks[k]) << "period " << k + 1;
        }
        EXPECT_EQ(run.last, full.last);
    }
}

INSTANTIATE_TEST_SUITE_P(Circuits, CycleSampleLimit,
                         ::testing::Values(CopiesCase{"defaults", 1000, 2000, 0.0, true},
                                           CopiesCase{"OddN", 333, 30000, 2.0, true},
                                           CopiesCase{"NOne", 1, 1000, 5.0, true}),
                         [](const ::testing::TestParamInfo<CopiesCase>& row) { return std::string(row.param.name); });

// A log refuses a copy that does not continue the cycle, and a period of its own after the copies.
TEST(TransientCopies, LogRefusesCopiesOutOfTheCycle)
{
    CircuitParameters p = rlc::testing_support::DefaultParameters();
    p.N = 10;
    p.NP = 4;
    const double dt = rlc::ComputeTimeStep(p);
    SampleBuffers buffers;
    PeriodLog log;
    rlc::RunLoggedTransient(p, dt, buffers, log);
    EXPECT_THROW(log.AppendCopy(5), rlc::Fault);
    log.AppendCopy(2); // periods 2 to 4 as the cycle
    EXPECT_EQ(log.Original(6), 3);
    EXPECT_THROW(log.AppendCopy(2), rlc::Fault);
    log.AppendCopy(3);
    EXPECT_EQ(log.periods(), 6);
    EXPECT_EQ(log.Original(7), 4);
    EXPECT_THROW(log.Append(0.0, buffers), rlc::Fault);
}

} // namespace
