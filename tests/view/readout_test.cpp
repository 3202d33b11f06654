/*
 * Checks how a point of the plot becomes a time and a current, written for the screen and worded
 * for speech. The abscissa gives the time through the scale, and the height gives the current
 * through the peak of the slot under it, which the last test looks up.
 */
#include "view/readout.h"

#include <gtest/gtest.h>

#include <array>

namespace rlc {
namespace {

struct ReadoutCase {
    float x, y;
    double peak;
    const char* shown;
    const char* spoken;
};

class ReadoutTest : public testing::TestWithParam<ReadoutCase> {};

// The defaults' scale: 10 periods of 1000 samples at 159 Hz across the width.
TEST_P(ReadoutTest, WritesAndSaysThePoint)
{
    const ReadoutCase& c = GetParam();
    const Readout r = ReadoutAt(c.x, c.y, {.N = 1000, .NP = 10, .f = 159.0}, c.peak);
    EXPECT_EQ(r.shown, c.shown);
    EXPECT_EQ(r.spoken, c.spoken);
}

// At y = 100 and a peak of 0.261 A the current is 50 / 40 × 0.261 = 0.326 A, shown as 0.33. The
// spoken text says 330 milliampere, not 326, so the two agree; from 1 A up it speaks in ampere. A
// peak of 1e308 leaves both texts empty.
INSTANTIATE_TEST_SUITE_P(
    Points, ReadoutTest,
    testing::Values(ReadoutCase{0.0F, 50.0F, 0.261, "t= 0.00usec ; iserie(t) = 0.00A",
                                "t = 0.00 microsecondi; iserie(t) = 0 milliampere"},
                    ReadoutCase{100.0F, 100.0F, 0.261, "t= 62893.08usec ; iserie(t) = 0.33A",
                                "t = 62893.08 microsecondi; iserie(t) = 330 milliampere"},
                    ReadoutCase{0.0F, 51.0F, 2.4, "t= 0.00usec ; iserie(t) = 0.06A",
                                "t = 0.00 microsecondi; iserie(t) = 60 milliampere"},
                    ReadoutCase{50.0F, 49.0F, 2.4, "t= 31446.54usec ; iserie(t) = -0.06A",
                                "t = 31446.54 microsecondi; iserie(t) = -60 milliampere"},
                    ReadoutCase{10.0F, 90.0F, 1.25, "t= 6289.31usec ; iserie(t) = 1.25A",
                                "t = 6289.31 microsecondi; iserie(t) = 1.25 ampere"},
                    ReadoutCase{10.0F, 90.0F, 1e308, "", ""}));

TEST(SlotPeakAt, TakesThePeakOfTheSlotUnderTheAbscissa)
{
    // Four slots share 100 units, 25 each, so 10, 30 and 60 fall in the first three and 99 in the
    // fourth.
    const PlotScale scale{.N = 100, .NP = 4, .f = 50.0};
    const std::array<double, 3> peaks{1.0, 2.0, 3.0}; // three of four slots drawn
    EXPECT_EQ(SlotPeakAt(peaks, scale, 10.0), 1.0);
    EXPECT_EQ(SlotPeakAt(peaks, scale, 30.0), 2.0);
    EXPECT_EQ(SlotPeakAt(peaks, scale, 60.0), 3.0);
    EXPECT_EQ(SlotPeakAt(peaks, scale, 99.0), 3.0); // the fourth slot is not drawn: the last drawn converts
    EXPECT_EQ(SlotPeakAt(std::span<const double>{}, scale, 10.0), std::nullopt);
    const std::array<double, 1> shared{5.0}; // a steady state's slots share one
    EXPECT_EQ(SlotPeakAt(shared, scale, 80.0), 5.0);
}

} // namespace
} // namespace rlc
