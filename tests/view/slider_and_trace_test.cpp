/*
 * Checks the arithmetic behind the slider, the drawn traces and the cursors: positions against
 * values, samples reduced to polylines, and a place on the axis turned into a sample and then into
 * panel text. The expected numbers follow from round scales, so a change in slot width, rounding
 * or pixel scaling shows up as a wrong literal. The tests share no state, and each builds its own
 * inputs.
 */
#include "core/fault.h"
#include "view/cursors.h"
#include "view/slider_scale.h"
#include "view/trace_reduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rlc {
namespace {

TEST(SliderScale, EightHundredLogarithmicPositionsAndALinearOneForANegativeValue)
{
    const SliderScale log = SliderScale::Logarithmic(25.0);
    EXPECT_EQ(log.maximum(), 800);
    EXPECT_EQ(log.centre(), 400);
    EXPECT_DOUBLE_EQ(log.ValueAt(0), 0.25);
    EXPECT_DOUBLE_EQ(log.ValueAt(800), 2500.0);
    // The range is 25 / 100 to 25 * 100, four decades over 800 positions, so a decade takes 200:
    // log10(250 / 0.25) = 3 gives 600.
    EXPECT_EQ(log.PositionOf(250.0), 600);
    // A negative E runs from twice its value to zero, not over the positive side.
    const SliderScale linear = SliderScale::Linear(-3.0);
    EXPECT_EQ(linear.maximum(), 200);
    EXPECT_DOUBLE_EQ(linear.ValueAt(0), -6.0);
    EXPECT_DOUBLE_EQ(linear.ValueAt(200), 0.0);
    EXPECT_FALSE(SliderScale::ShowsOnLogarithmic(0.0));
    EXPECT_FALSE(SliderScale::ShowsOnLogarithmic(INFINITY));
}

// A slot of many samples keeps four points a column at most, and each column's lowest and highest sample.
TEST(TraceReduction, KeepsEachColumnsExtremes)
{
    const PlotScale scale{.N = 10000, .NP = 1, .f = 1.0};
    std::vector<double> iserie(10002);
    for (std::size_t j = 0; j < iserie.size(); ++j)
        iserie[j] = std::sin(static_cast<double>(j) * 0.01);
    const TraceGeometry area{.width = 101.0, .height = 101.0, .devicePixelRatio = 1.0, .view = {}};
    const Polyline points = SlotPolyline(iserie, scale, 1, 1.0, area);
    EXPECT_LE(points.size(), 4U * 101U);
    EXPECT_GE(points.size(), 2U * 100U);
    // y grows downwards, so the highest point is the one with the smallest y.
    double highest = 1e9, lowest = -1e9;
    for (const PlotPoint& p : points) {
        highest = std::min(highest, p.y);
        lowest = std::max(lowest, p.y);
    }
    EXPECT_NEAR(highest, 10.0, 1e-3); // sin reaches 1: 40 units above the axis, 10 pixels from the top
    // Samples are 0.01 rad apart, so one lies within 0.005 rad of a trough. It misses the extreme
    // by at most 0.0000125, which is 0.0005 pixels at 40 pixels a unit and inside the tolerance.
    EXPECT_NEAR(lowest, 90.0, 1e-3);
    EXPECT_EQ(SlotPolyline(iserie, scale, 1, 1.0, area, false).size(), 10001U);
    EXPECT_EQ(SteadyStatePolylines(iserie, scale, 1.0, area).size(), 1U);
}

TEST(TraceReduction, AHeightBeyondSinglePrecisionIsAFaultThatNamesTheSample)
{
    std::vector<double> iserie(12, 1.0);
    // Finite as a double, but far above the largest float, about 3.4e38.
    iserie[5] = 1e300;
    try {
        SlotPolyline(iserie, {.N = 10, .NP = 2, .f = 1.0}, 2, 1.0, {.width = 50, .height = 50});
        FAIL();
    } catch (const Fault& fault) {
        EXPECT_NE(std::string(fault.what()).find("nel disegno del periodo 2: la corrente del campione 5 supera"),
                  std::string::npos);
    }
}

TEST(Cursors, NearestSampleAndThePanel)
{
    const PlotScale scale{.N = 1000, .NP = 10, .f = 159.0};
    const std::optional<SamplePlace> start = NearestSamplePlace(scale, 10, 0.0);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->k, 1);
    EXPECT_EQ(start->j, 1); // sample 0 is the previous slot's last: the first drawn is 1
    const std::optional<SamplePlace> middle = NearestSamplePlace(scale, 10, 25.004);
    ASSERT_TRUE(middle);
    // Ten slots share an axis of 100, so 25.004 lies 5.004 into the third: 5.004 / 10 * 1000 =
    // 500.4 rounds to sample 500.
    EXPECT_EQ(middle->k, 3);
    EXPECT_EQ(middle->j, 500);
    EXPECT_EQ(NearestSamplePlace(scale, 2, 90.0)->k, 2); // held to the slots drawn
    EXPECT_EQ(NearestSamplePlace(scale, 0, 10.0), std::nullopt);

    const std::array<SampleColumn, 2> shown{SampleColumn::iserie, SampleColumn::vC};
    // The panel picks values by column, not by order in the list shown: iserie reads the second
    // entry and vC the third.
    const CursorReading a{.seconds = 1e-3, .values = {10.0, 0.0281, 31.0, -2.0}};
    const CursorReading b{.seconds = 3.5e-3, .values = {0.0, -0.25, 12.5, 1.0}};
    const std::vector<std::string> lines = CursorPanelTexts(a, b, shown);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "A: t = 1 ms; iserie = 28.1 mA; vC = 31 V");
    EXPECT_EQ(lines[1], "B: t = 3.5 ms; iserie = -250 mA; vC = 12.5 V");
    // Differences are B minus A, so they carry a sign: -250 - 28.1 = -278.1 mA, and 1 / 2.5 ms =
    // 400 Hz.
    EXPECT_EQ(lines[2], "Δt = 2.5 ms; 1/Δt = 400 Hz; Δiserie = -278.1 mA; ΔvC = -18.5 V");
    EXPECT_EQ(CursorPanelTexts(std::nullopt, b, shown).size(), 1U);
    EXPECT_EQ(QuantityName(SampleColumn::e), "e(t)");
}

} // namespace
} // namespace rlc
