// The plot tools' words and numbers without Qt: the traces' legend and figure lines, the zoomed figure's line, the
// description's sentences and the numbered axes of a view.

#include "view/plot_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rlc {
namespace {

TEST(PlotToolTexts, LegendAndFigureLinesOfATrace)
{
    // The value is what 40 units stand for, rounded to four digits with a prefix suited to its
    // size, so 0.2609 A reads 260.9 mA. The flag adds that the peak is the last period's.
    EXPECT_EQ(TraceLegendLine(SampleColumn::vC, 31.17, false), "vC: 40 unità = 31.17 V");
    EXPECT_EQ(TraceLegendLine(SampleColumn::iserie, 0.2609, true), "iserie: 40 unità = 260.9 mA nell'ultimo periodo");
    // The figure's line takes a finished legend line and appends the trace's colour and a full
    // stop, so both show the same number.
    EXPECT_EQ(TraceFigureLine("e(t): 40 unità = 10 V", SampleColumn::e), "e(t): 40 unità = 10 V (linea grigia).");
    EXPECT_EQ(CursorFigureLine("A: t = 1 ms; iserie = 2 mA", true), "Cursore A: t = 1 ms; iserie = 2 mA.");
    EXPECT_EQ(CursorFigureLine("Δt = 1 ms", false), "Fra i cursori, da A a B: Δt = 1 ms.");
    EXPECT_EQ(ScaleLegendLine(true), "Scala comune: ogni periodo sul picco più alto");
}

TEST(PlotToolTexts, TheZoomedFigureTellsTheTimeAndTheHeightsItSpans)
{
    const PlotScale scale{.N = 1000, .NP = 10, .f = 159.0};
    // The width is 10 / 159 s = 62.89 ms, so 25 and 50 units are 15.72 and 31.45 ms. Heights are
    // mentioned only when the view does not span the full 0 to 100.
    EXPECT_EQ(ZoomFigureLine(scale, {.left = 25.0, .right = 50.0, .bottom = 0.0, .top = 100.0}),
              "Vista ingrandita: il tempo da 15.72 ms a 31.45 ms, 15.72 ms della larghezza intera.");
    EXPECT_EQ(ZoomFigureLine(scale, {.left = 0.0, .right = 100.0, .bottom = 12.345678, .top = 90.0}),
              "Vista ingrandita: il tempo da 0 s a 62.89 ms, 62.89 ms della larghezza intera; l'altezza da 12.35 a 90 "
              "unità.");
}

TEST(PlotToolTexts, TheDescriptionNamesTheTracesAndTheirColours)
{
    const std::vector<SampleColumn> shown{SampleColumn::iserie, SampleColumn::vC, SampleColumn::e};
    // iserie is among the columns but not in the sentence, which names just the traces drawn
    // besides it.
    EXPECT_EQ(ViewDescriptionNotes(shown, false, false, false, false),
              "Sono disegnate anche le tracce vC (linea verde), e(t) (linea grigia), ognuna sul proprio picco sulle "
              "stesse 40 unità; la legenda in alto a destra dice quanto valgono. ");
    // Each sentence ends in a space, so that further text can follow directly.
    EXPECT_EQ(ViewDescriptionNotes({}, true, true, false, true),
              "Scala comune: tutti i periodi sono sul picco più alto. La vista è ingrandita, con gli assi numerati; 0 "
              "torna alla vista intera. Il cursore B è posto: il valore del grafico dà il suo tempo e i valori. ");
}

TEST(ViewAxisNumbers, RoundStepsOfTheWholeViewAtTheDefaults)
{
    const PlotScale scale{.N = 1000, .NP = 10, .f = 159.0};
    // At 40 units for 0.261 A, the 50 units above the axis reach 0.326 A, so steps of 0.1 A stop
    // at ±300 mA. The width of 62.89 ms likewise ends the 20 ms steps at 60.
    const NumberedAxes axes = ViewAxisNumbers(scale, {.width = 977, .height = 585, .devicePixelRatio = 1.0, .view = {}}, 0.2610);
    std::vector<std::string> times, currents;
    for (const AxisNumber& n : axes.numbers)
        (n.vertical ? currents : times).push_back(n.text);
    EXPECT_EQ(times, (std::vector<std::string>{"0 ms", "20 ms", "40 ms", "60 ms"}));
    EXPECT_EQ(currents, (std::vector<std::string>{"-300 mA", "-200 mA", "-100 mA", "0 mA", "100 mA", "200 mA", "300 mA"}));
    EXPECT_DOUBLE_EQ(axes.timeStep, 0.02);
    EXPECT_DOUBLE_EQ(axes.currentStep, 0.1);
    EXPECT_DOUBLE_EQ(axes.numbers.front().at, 0.0);
    // Without a peak there is no current to number.
    EXPECT_EQ(ViewAxisNumbers(scale, {.width = 977, .height = 585, .devicePixelRatio = 1.0, .view = {}}, 0.0).numbers.size(), 4U);
}

} // namespace
} // namespace rlc
