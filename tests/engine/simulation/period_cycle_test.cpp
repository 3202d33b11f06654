#include "simulation/period_cycle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using rlc::PeriodCycle;
using rlc::PeriodCycleFinder;

// A run whose states are s_p = p for p < tail, then tail, tail + 1, ..., tail + length − 1 over and over; two words a
// state, the second fixed, so that only the first tells them apart.
std::array<std::uint64_t, 2> RhoState(std::int64_t p, std::int64_t tail, std::int64_t length)
{
    const std::int64_t q = p < tail ? p : tail + (p - tail) % length;
    return {static_cast<std::uint64_t>(q) * 0x9e3779b97f4a7c15ULL, 7};
}

struct RhoCase {
    const char* name;
    std::int64_t tail, length, remembered;
};

class FirstRepeat : public testing::TestWithParam<RhoCase> {};

// The states remembered, the cycle is told at the very first state seen before, with its start and length exact.
TEST_P(FirstRepeat, IsFoundAtTheFirstStateSeenBefore)
{
    const RhoCase& c = GetParam();
    PeriodCycleFinder finder(2, c.remembered);
    finder.Restart(RhoState(0, c.tail, c.length));
    std::optional<PeriodCycle> cycle;
    std::int64_t p = 1;
    for (; p < 1'000'000 && !cycle; ++p)
        cycle = finder.Next(RhoState(p, c.tail, c.length));
    ASSERT_TRUE(cycle);
    const std::int64_t foundAt = p - 1;
    EXPECT_EQ(cycle->length, c.length);
    if (c.tail + c.length < c.remembered) {
        EXPECT_TRUE(cycle->remembered);
        EXPECT_EQ(foundAt, c.tail + c.length);
        EXPECT_EQ(cycle->start, c.tail);
        for (const std::int64_t q : {c.tail, c.tail + c.length - 1, c.tail + c.length, 3 * c.tail + 5 * c.length + 1,
                                     std::int64_t{2147483599}}) {
            const std::int64_t e = cycle->Equivalent(q);
            EXPECT_LT(e, c.tail + c.length) << q;
            const auto kept = finder.State(e);
            EXPECT_EQ(kept[0], RhoState(q, c.tail, c.length)[0]) << q;
        }
    } else {
        // Brent's method: the length exact, the repeat later than the first, within two lengths past the power saved.
        EXPECT_FALSE(cycle->remembered);
        EXPECT_GE(foundAt, c.tail + c.length);
        EXPECT_EQ(RhoState(cycle->start, c.tail, c.length), RhoState(foundAt, c.tail, c.length));
    }
    EXPECT_EQ(finder.count(), foundAt + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FirstRepeat,
    testing::Values(RhoCase{"FixedPointAtOnce", 0, 1, PeriodCycleFinder::kMaxRemembered},
                    RhoCase{"FixedPointLater", 40, 1, PeriodCycleFinder::kMaxRemembered},
                    RhoCase{"DefaultsLikeCycleOfThree", 49, 3, PeriodCycleFinder::kMaxRemembered},
                    RhoCase{"LongTailAndCycle", 5000, 777, PeriodCycleFinder::kMaxRemembered},
                    RhoCase{"PastTheMemoryBrentTakesOver", 20000, 5, PeriodCycleFinder::kMaxRemembered},
                    RhoCase{"BrentAlone", 49, 3, 0},
                    RhoCase{"BrentAfterAFewRemembered", 100, 13, 10}),
    [](const auto& row) { return std::string(row.param.name); });

// Restarting forgets the earlier run: its states no longer count as seen.
TEST(PeriodCycleFinder, RestartForgetsTheEarlierRun)
{
    PeriodCycleFinder finder(2);
    finder.Restart(RhoState(0, 10, 4));
    for (std::int64_t p = 1; p < 10; ++p)
        ASSERT_FALSE(finder.Next(RhoState(p, 10, 4)));
    finder.Restart(RhoState(100, 1000, 4));
    for (std::int64_t p = 1; p < 10; ++p)
        EXPECT_FALSE(finder.Next(RhoState(p, 1000, 4))) << p;
    EXPECT_EQ(finder.count(), 10);
}

// Two states that differ in one word only are two states.
TEST(PeriodCycleFinder, EveryWordTells)
{
    PeriodCycleFinder finder(3);
    finder.Restart(std::array<std::uint64_t, 3>{1, 2, 3});
    EXPECT_FALSE(finder.Next(std::array<std::uint64_t, 3>{1, 2, 4}));
    EXPECT_FALSE(finder.Next(std::array<std::uint64_t, 3>{0, 2, 3}));
    EXPECT_FALSE(finder.Next(std::array<std::uint64_t, 3>{1, 0, 3}));
    const std::optional<PeriodCycle> cycle = finder.Next(std::array<std::uint64_t, 3>{1, 2, 3});
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->start, 0);
    EXPECT_EQ(cycle->length, 4);
}

} // namespace
