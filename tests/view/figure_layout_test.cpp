// The figure's layout without Qt: where the drawing, the axes' numbers, their ticks and the legend go, with a font of
// fixed measures, and the numbers of the whole view's and the round steps' axes.

#include "view/figure_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace rlc {
namespace {

// Six pixels a character, lines 13 high and 15 apart: every position below follows by hand.
class FixedMetrics final : public FigureTextMetrics {
public:
    double Advance(const std::string& text) const override { return 6.0 * static_cast<double>(text.size()); }
    double Height() const override { return 13.0; }
    double LineSpacing() const override { return 15.0; }
};

TEST(FigureLayout, TheDrawingSitsRightOfTheWidestCurrentAndTheMargins)
{
    const FixedMetrics metrics;
    // "-888.8 mA" is 9 characters: 54 pixels and the 4 of the gap, after the 12 of the margin.
    EXPECT_EQ(FigureMarksWidth(metrics), 58);
    EXPECT_EQ(FigurePlotLeft(metrics), 70);
    EXPECT_EQ(FigureWidthFor(977, metrics), 70 + 977 + 12);
}

struct LayoutRow {
    const char* name;
    FigureContent content;
    int width, height;
    std::vector<FigureBox> marks;
    std::size_t outerTicks;
    FigureBox legendBox;
};

void PrintTo(const LayoutRow& row, std::ostream* out) { *out << row.name; }

class FigureLayoutRows : public testing::TestWithParam<LayoutRow> {};

TEST_P(FigureLayoutRows, PutsEachPartWhereItsRowSays)
{
    const LayoutRow& row = GetParam();
    const FigureLayout layout = LayOutFigure(row.content, FixedMetrics());
    EXPECT_EQ(layout.width, row.width);
    EXPECT_EQ(layout.height, row.height);
    EXPECT_EQ(layout.plotLeft, 70);
    EXPECT_EQ(layout.plotTop, 12);
    ASSERT_EQ(layout.marks.size(), row.marks.size());
    for (std::size_t k = 0; k < row.marks.size(); ++k)
        EXPECT_EQ(layout.marks[k].box, row.marks[k]) << "mark " << k;
    EXPECT_EQ(layout.outerTicks.size(), row.outerTicks);
    EXPECT_EQ(layout.legendBox, row.legendBox);
}

// A drawing 101 × 41: plot units 0, 50 and 100 fall on its columns 0, 50, 100 and rows 40, 20, 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, FigureLayoutRows,
    testing::Values(
        // The numbers under the ends stay inside the drawing's width; the one in the middle is centred. The legend
        // starts 4 + 13 + 10 under the drawing's last row and one line of it is 13 high.
        LayoutRow{"EndsKeptInside",
                  {.plotWidth = 101, .plotHeight = 41,
                   .times = {{0.0, "0"}, {50.0, "5 ms"}, {100.0, "10 ms"}}, .currents = {},
                   .roundTimeSteps = false, .roundCurrentSteps = false, .legend = {"una riga"}},
                  183, 12 + 41 + 4 + 13 + 10 + 13 + 12,
                  {{70, 57, 6, 13}, {120 - 12, 57, 24, 13}, {171 - 30, 57, 30, 13}},
                  0, {70, 80, 101, 13}},
        // The current's numbers end 4 pixels left of the drawing, centred on their rows; round steps tick each.
        LayoutRow{"CurrentsAtTheirRows",
                  {.plotWidth = 101, .plotHeight = 41, .times = {{50.0, "1 s"}},
                   .currents = {{100.0, "1 A"}, {50.0, "0"}}, .roundTimeSteps = true, .roundCurrentSteps = true,
                   .legend = {"a", "b"}},
                  183, 12 + 41 + 4 + 13 + 10 + 15 + 13 + 12,
                  {{120 - 9, 57, 18, 13}, {66 - 18, 12 - 6.5, 18, 13}, {66 - 6, 32 - 6.5, 6, 13}},
                  3, {70, 80, 101, 28}},
        // A line longer than the drawing breaks between words: "aaaa bbbb" is 54 pixels, "aaaa bbbb cccc" 84.
        LayoutRow{"LegendWrapped",
                  {.plotWidth = 60, .plotHeight = 41, .times = {}, .currents = {}, .roundTimeSteps = false,
                   .roundCurrentSteps = false, .legend = {"aaaa bbbb cccc"}},
                  142, 12 + 41 + 4 + 13 + 10 + 15 + 13 + 12, {}, 0, {70, 80, 60, 28}},
        // A current step without time steps is the whole view's numbers: no ticks outside the frame.
        LayoutRow{"NoTicksWithoutTimeSteps",
                  {.plotWidth = 101, .plotHeight = 41, .times = {}, .currents = {{50.0, "0"}},
                   .roundTimeSteps = false, .roundCurrentSteps = true, .legend = {}},
                  183, 12 + 41 + 4 + 13 + 10 + 13 + 12, {{60, 25.5, 6, 13}}, 0, {70, 80, 101, 13}},
        // Round time steps without a current step tick the time axis alone.
        LayoutRow{"TimeTicksAlone",
                  {.plotWidth = 101, .plotHeight = 41, .times = {{0.0, "0 s"}}, .currents = {{50.0, "0"}},
                   .roundTimeSteps = true, .roundCurrentSteps = false, .legend = {}},
                  183, 12 + 41 + 4 + 13 + 10 + 13 + 12, {{70, 57, 18, 13}, {60, 25.5, 6, 13}}, 1, {70, 80, 101, 13}}),
    [](const testing::TestParamInfo<LayoutRow>& row) { return std::string(row.param.name); });

TEST(FigureLayout, OuterTicksRunFromTheFrameOutwards)
{
    const FigureContent content{.plotWidth = 101, .plotHeight = 41, .times = {{50.0, "1 s"}},
                                .currents = {{100.0, "1 A"}}, .roundTimeSteps = true, .roundCurrentSteps = true,
                                .legend = {}};
    const FigureLayout layout = LayOutFigure(content, FixedMetrics());
    ASSERT_EQ(layout.outerTicks.size(), 2U);
    EXPECT_EQ(layout.outerTicks[0].first, (PlotPoint{120.5, 53.5}));
    EXPECT_EQ(layout.outerTicks[0].second, (PlotPoint{120.5, 57.5}));
    EXPECT_EQ(layout.outerTicks[1].first, (PlotPoint{69.5, 12.5}));
    EXPECT_EQ(layout.outerTicks[1].second, (PlotPoint{65.5, 12.5}));
    EXPECT_EQ(layout.legend, "");
}

TEST(AxisMarkBoxes, AWiderFrameMovesTheNumbersAndTheirTicksOutwards)
{
    // The window's border is two pixels: its numbers stand outside it, where a figure's one-pixel line would end.
    const std::vector<FigureMark> times{{100.0, "1 s"}}, currents{{0.0, "-1 A"}};
    const AxisMarkBoxes one = LayOutAxisMarks(10, 20, 101, 41, 101, 41, {}, times, currents, FixedMetrics(), 1, true, true);
    const AxisMarkBoxes two = LayOutAxisMarks(10, 20, 101, 41, 101, 41, {}, times, currents, FixedMetrics(), 2, true, true);
    ASSERT_EQ(two.marks.size(), 2U);
    // "1 s" at column 110 would pass the right end: it ends there, 4 pixels under the frame's last row.
    EXPECT_EQ(one.marks[0].box, (FigureBox{111 - 18, 60 + 1 + 4, 18, 13}));
    EXPECT_EQ(two.marks[0].box, (FigureBox{111 - 18, 60 + 2 + 4, 18, 13}));
    EXPECT_EQ(two.marks[1].box, (FigureBox{10 - 2 + 1 - 4 - 24, 60 - 6.5, 24, 13}));
    ASSERT_EQ(two.outerTicks.size(), 2U);
    EXPECT_EQ(two.outerTicks[0].first, (PlotPoint{110.5, 62.5}));
    EXPECT_EQ(two.outerTicks[1].second, (PlotPoint{8.5 - 4, 60.5}));
}

TEST(HeadingLayout, TheTitleOverTheNotesEachWrappedInsideTheMargins)
{
    const FixedMetrics metrics;
    EXPECT_EQ(LayOutHeading("", "", 200, metrics, metrics).height, 0);
    // 200 pixels less two margins of 8: "aaaa bbbb" (54) fits, "aaaa bbbb cccc" (84) does not at a width of 70.
    const HeadingLayout both = LayOutHeading("Titolo", "aaaa bbbb cccc", 86, metrics, metrics);
    EXPECT_EQ(both.title, (FigureBox{8, 8, 70, 13}));
    EXPECT_EQ(both.notes, (FigureBox{8, 8 + 13 + 4, 70, 15 + 13}));
    EXPECT_EQ(both.height, 8 + 13 + 4 + 28 + 8);
    const HeadingLayout notes = LayOutHeading("", "note", 86, metrics, metrics);
    EXPECT_EQ(notes.notes, (FigureBox{8, 8, 70, 13}));
    EXPECT_EQ(notes.height, 8 + 13 + 8);
}

TEST(FigureLayout, TheLegendIsItsLinesJoined)
{
    FigureContent content;
    content.plotWidth = 200;
    content.plotHeight = 10;
    content.legend = {"Forme d'onda a regime", "E = 10 V"};
    EXPECT_EQ(LayOutFigure(content, FixedMetrics()).legend, "Forme d'onda a regime\nE = 10 V");
}

TEST(FigureMarks, TheWholeViewsTicksAtTheDefaults)
{
    // Ten periods at 159 Hz span 62.89 ms: a time tick every quarter.
    const std::vector<FigureMark> times = WholeViewTimeMarks(PlotScale{.N = 1000, .NP = 10, .f = 159.0});
    const std::vector<FigureMark> expected{
        {0.0, "0"}, {25.0, "15.7 ms"}, {50.0, "31.4 ms"}, {75.0, "47.2 ms"}, {100.0, "62.9 ms"}};
    EXPECT_EQ(times, expected);
    EXPECT_EQ(FrameTimeTicks(), (std::vector<double>{0.0, 25.0, 50.0, 75.0, 100.0}));
    const std::vector<FigureMark> currents{{90.0, "261.2 mA"}, {50.0, "0"}, {10.0, "-261.2 mA"}};
    EXPECT_EQ(WholeViewCurrentMarks(0.26120, false), currents);
    const std::vector<FigureMark> own{{90.0, "+picco"}, {50.0, "0"}, {10.0, "-picco"}};
    EXPECT_EQ(WholeViewCurrentMarks(0.26120, true), own);
}

struct TickTextRow {
    std::vector<double> values;
    double step;
    const char* unit;
    std::vector<std::string> texts;
};

void PrintTo(const TickTextRow& row, std::ostream* out) { *out << row.texts.front(); }

class RoundTickTextRows : public testing::TestWithParam<TickTextRow> {};

TEST_P(RoundTickTextRows, OnePrefixAndTheDecimalsTheStepNeeds)
{
    EXPECT_EQ(RoundTickTexts(GetParam().values, GetParam().step, GetParam().unit), GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RoundTickTextRows,
    testing::Values(TickTextRow{{0.0, 0.02, 0.04, 0.06}, 0.02, "s", {"0 ms", "20 ms", "40 ms", "60 ms"}},
                    TickTextRow{{-0.3, 0.0, 0.3}, 0.1, "A", {"-300 mA", "0 mA", "300 mA"}},
                    TickTextRow{{1.6372e-3, 1.6373e-3}, 1e-7, "s", {"1.6372 ms", "1.6373 ms"}},
                    TickTextRow{{0.0}, 0.0, "A", {"0 A"}}));

} // namespace
} // namespace rlc
