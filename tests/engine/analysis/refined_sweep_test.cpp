/*
 * Checks how curve maxima are merged into a list of frequencies, and how a refined sweep behaves
 * when it makes its own points from a log-spaced range. The merge rows are compared with results
 * written by hand, while the range rows take as reference the same sweep given its frequencies as
 * a list. The last two tests work through the progress callback instead: one reads the process's
 * resident memory at each call, the other counts calls up to a chosen one. Both end the run by
 * returning false, which must surface as rlc::Cancelled.
 */
#include "analysis/refined_sweep.h"
#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "memory_probe_guard.h"
#include "simulation/period_stepper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::CurvePoint;
using rlc::testing_support::DefaultParameters;
using rlc::testing_support::MemoryProbeGuard;

// ---- Merging the maxima.

struct MergeRow {
    std::string name;
    std::vector<double> frequencies;
    // Frequencies alone: the test gives each maximum the same height, 1.0, since the expected
    // results depend on f.
    std::vector<double> maxima;
    std::vector<double> merged;
    // Parallel to merged: true where that entry came from a maximum and was not already among the
    // frequencies.
    std::vector<bool> added;
};

class MaximaMerge : public testing::TestWithParam<MergeRow> {};

TEST_P(MaximaMerge, InOrderOnceEach)
{
    const MergeRow& row = GetParam();
    std::vector<CurvePoint> maxima;
    for (const double f : row.maxima)
        maxima.push_back({f, 1.0});
    std::vector<bool> added;
    EXPECT_EQ(rlc::WithMaxima(row.frequencies, maxima, added), row.merged);
    EXPECT_EQ(added, row.added);
}

// Duplicates are treated differently by origin. Maxima 12, 12, 30, 30 merged into 10, 20 enter
// once each, giving 10, 12, 20, 30, while a 10 that the frequencies themselves repeat stays twice
// and a maximum at 10 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, MaximaMerge,
    testing::Values(MergeRow{"below_the_first", {10, 20}, {5}, {5, 10, 20}, {true, false, false}},
                    MergeRow{"at_both_ends", {10, 20}, {10, 20}, {10, 20}, {false, false}},
                    MergeRow{"twice_the_same", {10, 20}, {12, 12, 30, 30}, {10, 12, 20, 30},
                             {false, true, false, true}},
                    MergeRow{"at_a_repeated_point", {10, 10, 20}, {10}, {10, 10, 20}, {false, false, false}},
                    MergeRow{"none", {10, 20}, {}, {10, 20}, {false, false}}),
    [](const auto& row) { return row.param.name; });

// ---- The curve made from its range.

struct RangeRow {
    std::string name;
    double R;      // ohm, the defaults' others
    double from;   // in units of fris
    double to;
    std::int32_t points;
};

class RefinedRange : public testing::TestWithParam<RangeRow> {};

TEST_P(RefinedRange, SameCurveAsFromTheList)
{
    const RangeRow& row = GetParam();
    CircuitParameters p = DefaultParameters();
    p.R = row.R;
    const double fris = rlc::ComputeResonance(p).fris;
    const rlc::LogSpacedRange range = rlc::CheckLogSpacedRange(fris * row.from, fris * row.to, row.points);
    // The list overload is the reference: same circuit, same bounds and count, same step settings.
    const rlc::ResonanceSweep fromList =
        rlc::RunRefinedResonanceSweep(p, rlc::LogSpacedFrequencies(range), 300, 3);
    std::int64_t calls = 0;
    const rlc::ResonanceSweep fromRange = rlc::RunRefinedResonanceSweep(p, range, 300, 3, [&](double, std::int64_t) {
        ++calls;
        return true;
    });
    // Compared with exact equality, so the range overload has to make the very same doubles as
    // LogSpacedFrequencies does.
    EXPECT_EQ(fromRange.points, fromList.points);
    EXPECT_EQ(fromRange.addedPoints, fromList.addedPoints);
    EXPECT_EQ(fromRange.exactCurve, fromList.exactCurve);
    EXPECT_EQ(fromRange.exactMaxima, fromList.exactMaxima);
    EXPECT_GT(calls, 0);
    // Whatever the refinement adds must stay out of points, which keeps the count asked for and
    // both bounds exactly.
    ASSERT_EQ(fromRange.points.size(), static_cast<std::size_t>(row.points));
    EXPECT_EQ(fromRange.points.front().f, range.from);
    EXPECT_EQ(fromRange.points.back().f, range.to);
}

// The last row stops at half of fris, so the maxima it can hold are those near fris/3, fris/5 and
// so on, without the main one. Two is the smallest count a range may have.
INSTANTIATE_TEST_SUITE_P(Rows, RefinedRange,
                         testing::Values(RangeRow{"defaults_two_decades", 25.0, 0.1, 10.0, 200},
                                         RangeRow{"sharp_peak_between_points", 0.773, 0.5, 2.0, 7},
                                         RangeRow{"two_points", 25.0, 0.9, 1.1, 2},
                                         RangeRow{"below_resonance_its_sub_resonances", 2.0, 0.05, 0.5, 40}),
                         [](const auto& row) { return row.param.name; });

// The pages this process has in memory.
std::int64_t ResidentBytes()
{
    // The first two fields of statm are the total and the resident size, both in pages, hence the
    // multiplication by the page size. If the file can't be read both stay 0.
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

TEST(RefinedRange, ProgressIsAskedBeforeAndWhileThePointsAreMade)
{
    // Five million points: 40 MB of frequencies and 720 MB of points, none of it made when progress is first asked,
    // and no more than a few MB made between one call and the next.
    const MemoryProbeGuard plenty(std::uint64_t{1} << 40);
    const CircuitParameters p = DefaultParameters();
    const double fris = rlc::ComputeResonance(p).fris;
    const rlc::LogSpacedRange range = rlc::CheckLogSpacedRange(fris / 10.0, fris * 10.0, 5'000'000);
    // Entry 0 is the baseline taken before the run, so entry 1 belongs to the first progress call.
    std::vector<std::int64_t> resident{ResidentBytes()};
    EXPECT_THROW(rlc::RunRefinedResonanceSweep(p, range, 1520, 2,
                                               [&](double, std::int64_t total) {
                                                   // At least, not exactly: maxima found by the
                                                   // refinement may add to the total.
                                                   EXPECT_GE(total, 5'000'000);
                                                   resident.push_back(ResidentBytes());
                                                   return resident.size() < 250; // well into the sweep
                                               }),
                 rlc::Cancelled);
    // The baseline and 249 calls make 250 readings. The 249th call returns false, and a further
    // call after it would show here as a 251st reading.
    ASSERT_EQ(resident.size(), 250u);
    // A limit of 8 MiB, well under the 40 MB that the frequencies alone would take if they were
    // made up front.
    EXPECT_LT(resident[1] - resident[0], std::int64_t{8} << 20) << "bytes made before the first progress";
    std::int64_t most = 0;
    for (std::size_t k = 1; k < resident.size(); ++k)
        most = std::max(most, resident[k] - resident[k - 1]);
    EXPECT_LT(most, std::int64_t{32} << 20) << "bytes made between two calls";
    // Guards the two limits above: they would also hold if the points had never been made.
    EXPECT_GT(resident.back() - resident.front(), std::int64_t{500} << 20) << "the points were made";
}

TEST(RefinedRange, CancelWhileThePointsAreMade)
{
    // Each later call comes a few tens of thousands of points on: a cancel there ends the run before any point is swept.
    const CircuitParameters p = DefaultParameters();
    const double fris = rlc::ComputeResonance(p).fris;
    const rlc::LogSpacedRange range = rlc::CheckLogSpacedRange(fris / 10.0, fris * 10.0, 300'000);
    for (const int cancelAt : {2, 5, 9}) {
        int calls = 0;
        EXPECT_THROW(rlc::RunRefinedResonanceSweep(p, range, 1520, 2,
                                                   [&](double done, std::int64_t) {
                                                       // Progress still at zero shows that the cancel came
                                                       // before any point was finished.
                                                       EXPECT_EQ(done, 0.0);
                                                       // With cancelAt = 5, calls 1 to 4 return true and
                                                       // the fifth returns false; the count checked below
                                                       // then shows that no sixth call follows.
                                                       return ++calls < cancelAt;
                                                   }),
                     rlc::Cancelled);
        EXPECT_EQ(calls, cancelAt);
    }
}

} // namespace
