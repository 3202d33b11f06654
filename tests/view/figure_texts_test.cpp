/*
 * Pins the words and numbers that accompany a figure, the frame's lines and the text of the
 * resonance curve. Legends are built from a caption, the circuit parameters and the slots' peaks,
 * and are compared with the whole Italian sentence or a fixed part of it. The CSV tests fill a
 * sweep by hand, so that each missing value and its fault can be followed into its cell. Numbers
 * follow two styles: rounded for reading in legends and readouts, and round-trip digits in the
 * CSV.
 */
#include "view/figure_texts.h"
#include "view/plot_mapping.h"
#include "view/resonance_texts.h"

#include <gtest/gtest.h>

#include <vector>

namespace rlc {
namespace {

// Shared by both legend tests, so their numbers follow from these values. The circuit resonates at
// 1 / (2π √(0.1 × 1e-5)) = 159.15 Hz, which puts f = 159 almost on the peak.
const CircuitParameters kDefaults{.E = 10, .R = 25, .C = 1e-5, .L = 0.1, .f = 159, .N = 1000, .NP = 10};

TEST(FigureLegend, SteadyStateGivesItsScaleAndTheExactLineWhenShown)
{
    // A single peak serves all ten periods, because at steady state they are equal.
    const std::vector<double> peaks{0.261};
    const std::vector<std::string> lines =
        FigureLegend({.caption = kSteadyStateCaption, .parameters = kDefaults, .dt = 1 / 159e3, .transient = false,
                      .slotPeaks = peaks},
                     true);
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(lines[0], "Forme d'onda a regime");
    EXPECT_EQ(lines[1], "E = 10 V;  R = 25 ohm;  C = 1e-05 F;  L = 0.1 H;  f = 159 Hz;  N = 1000 campioni per periodo;  "
                        "NP = 10 periodi visualizzati");
    // The width is 10 / 159 = 0.062893 s, and the time ticks cut it into four equal parts of
    // 0.015723 s.
    EXPECT_EQ(lines[2], "Tempo: la larghezza del grafico è di NP periodi = NP / f = 10 / 159 Hz = 6.2893E-02 s; una "
                        "tacca dell'asse dei tempi ogni 1.5723E-02 s.");
    // The peak takes 40 units, so a tick of 5 units is worth 0.261 × 5 / 40 = 0.032625 A.
    EXPECT_EQ(lines[3], "Corrente: l'asse rosso è la corrente zero; 40 unità sopra o sotto l'asse valgono 2.6100E-01 A "
                        "(la corrente di picco a regime), una tacca ogni 5 unità vale 3.2625E-02 A.");
    EXPECT_EQ(lines[4], "Tratteggio blu: la soluzione esatta del circuito agli istanti dei campioni, sulla stessa scala "
                        "della curva rossa.");
}

TEST(FigureLegend, TransientListsTwelvePeaksAndTheLastAndSaysTheStepIsUnstable)
{
    CircuitParameters p = kDefaults;
    // N = 3 lies under 26, the smallest stable N for this circuit, and so brings out the closing
    // line on instability. The dt passed below is computed from the same N, to keep the two
    // consistent.
    p.N = 3;
    p.NP = 14;
    std::vector<double> peaks;
    // The peak of period k is k amperes, so a figure in the text tells which period it came from.
    for (int k = 1; k <= 14; ++k)
        peaks.push_back(k);
    const std::vector<std::string> lines = FigureLegend(
        {.caption = kTransientCaption, .parameters = p, .dt = 1 / (159.0 * 3), .transient = true, .slotPeaks = peaks},
        false);
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[3], "Corrente: l'asse rosso è la corrente zero; 40 unità sopra o sotto l'asse valgono il picco del "
                        "periodo: ogni periodo è scalato sul proprio picco.");
    EXPECT_EQ(lines[4].substr(0, 47), "Picchi: periodo 1: 1.0000E+00 A;  periodo 2: 2.");
    // Fourteen peaks are more than the legend lists: after the twelfth comes an ellipsis, period
    // 13 is left out and the last one closes the line.
    EXPECT_NE(lines[4].find("periodo 12: 1.2000E+01 A;  ...;  periodo 14: 1.4000E+01 A."), std::string::npos);
    EXPECT_EQ(lines[5], "La simulazione è instabile con N = 3: ogni passo amplifica la corrente, che cresce da un "
                        "periodo all'altro invece di assestarsi; il più piccolo N stabile è 26.");
    // With nothing drawn the legend is one sentence, and asking for the exact line adds nothing to
    // it.
    EXPECT_EQ(FigureLegend({}, true), std::vector<std::string>{"Nessuna forma d'onda disegnata."});
}

TEST(PlotDescription, SaysWhatIsDrawnOrThatNothingIs)
{
    const std::string keys = "Con le frecce si sposta il cursore di lettura (con Maiusc di un decimo, con Inizio e Fine "
                             "ai bordi): il suggerimento dice il tempo in microsecondi e la corrente in ampere nel "
                             "punto del cursore.";
    EXPECT_EQ(PlotDescription({}, 0), "Nessuna forma d'onda disegnata. " + keys);
    // One period takes the singular, "1 periodo". Only the opening is compared, and the next check
    // covers where the note goes.
    EXPECT_EQ(PlotDescription(kSteadyStateCaption, 1, "Nota. ").substr(0, 88),
              "Forme d'onda a regime: la corrente iserie, in rosso, in funzione del tempo su 1 periodo;");
    // The note stands between the description and the sentence on the keys. It is inserted as
    // given, so it must bring its own trailing space.
    EXPECT_NE(PlotDescription(kSteadyStateCaption, 1, "Nota. ").find("in quattro. Nota. Con le frecce"),
              std::string::npos);
}

TEST(FrameLines, TwentyTicksDownFiveAlongAndTheZeroAxisLast)
{
    const std::vector<FrameLine> lines = FrameLines();
    // The order is part of the result, as the checks below go by index: 0 to 19 are the current's
    // ticks, 20 to 24 the time's, and 25 is the zero axis.
    ASSERT_EQ(lines.size(), 20U + 5U + 1U);
    EXPECT_EQ(lines.front().from, (PlotPoint{0.0, 100.0}));
    // The end is a float widened to double, and 0.2F widened is not equal to the double 0.2, so
    // the expected value has to take the same path.
    EXPECT_EQ(lines.front().to.x, static_cast<double>(0.2F));
    // The ticks go down from 100 in steps of 5, so the twentieth is at 100 − 19 × 5 = 5 and none
    // falls on 0.
    EXPECT_EQ(lines[19].from.y, 5.0);
    EXPECT_EQ(lines[24].from, (PlotPoint{100.0, 0.0}));
    EXPECT_TRUE(lines.back().zeroAxis);
    EXPECT_EQ(lines.back().to, (PlotPoint{100.0, 50.0}));
}

TEST(ResonanceCsv, ShortestDigitsEmptyCellsAndTheFaultQuoted)
{
    ResonanceSweep sweep;
    sweep.points.push_back({.f = 0.1, .simulated = 0.25, .simulatedFault = {}, .exact = 1e-5, .exactFault = {},
                            .firstHarmonic = 3.0});
    // Both values are missing here, and the single error cell takes the simulation's fault, not
    // "c". Its text holds a comma and quotes, so the cell is quoted and each inner quote doubled.
    sweep.points.push_back({.f = 2.0, .simulated = {}, .simulatedFault = PointFault{FaultKind::Unstable, "a, \"b\""},
                            .exact = {}, .exactFault = PointFault{FaultKind::InvalidOperation, "c"}, .firstHarmonic = 0.5});
    // When only the exact solution fails, the error cell carries that fault, while the simulated
    // value is still written.
    sweep.points.push_back({.f = 3.0, .simulated = 1.0, .simulatedFault = {}, .exact = {},
                            .exactFault = PointFault{FaultKind::InvalidOperation, "senza regime"}, .firstHarmonic = 0.5});
    EXPECT_EQ(ResonanceCsvText(sweep), "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore\n"
                                       "0.1,0.25,1e-05,3,0,\n"
                                       "2,,,0.5,0,\"a, \"\"b\"\"\"\n"
                                       "3,1,,0.5,0,senza regime\n");
}

// The measured peaks beside the curve, in columns of their own, whichever side is longer.
TEST(ResonanceCsv, MeasuredPeaksInColumnsOfTheirOwn)
{
    ResonanceSweep sweep;
    sweep.points.push_back({.f = 100.0, .simulated = 0.125, .simulatedFault = {}, .exact = 0.12, .exactFault = {},
                            .firstHarmonic = 0.11});
    sweep.points.push_back({.f = 200.0, .simulated = 0.5, .simulatedFault = {}, .exact = 0.5, .exactFault = {},
                            .firstHarmonic = 0.5});
    const std::string header = "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore,"
                               "f misura [Hz],iserie misurata [A],incertezza [A],adattata\n";
    // Rows pair by position, not by frequency: the measurement at 150 Hz stands beside the curve's
    // 100 Hz. The second row has no measurement and ends in empty cells, which keeps the column
    // count constant.
    EXPECT_EQ(ResonanceCsvText(sweep, {{.f = 150.0, .i = 0.3, .di = 0.01, .included = true}}),
              header + "100,0.125,0.12,0.11,0,,150,0.3,0.01,1\n"
                       "200,0.5,0.5,0.5,0,,,,,\n");
    // A third measurement outlasts the curve, so its row opens with six empty cells. An
    // uncertainty of zero is written as an empty cell, and a point left out of the fit ends in 0.
    EXPECT_EQ(ResonanceCsvText(sweep, {{.f = 90.0, .i = 0.1, .di = 0.0, .included = true},
                                       {.f = 150.0, .i = 0.3, .di = 0.02, .included = false},
                                       {.f = 1e3, .i = 2.5e-3, .di = 0.0, .included = true}}),
              header + "100,0.125,0.12,0.11,0,,90,0.1,,1\n"
                       "200,0.5,0.5,0.5,0,,150,0.3,0.02,0\n"
                       ",,,,,,1000,0.0025,,1\n");
    // No measurement: the curve's bytes alone.
    EXPECT_EQ(ResonanceCsvText(sweep, {}), ResonanceCsvText(sweep));
    EXPECT_EQ(ResonanceCsvText(sweep).substr(0, 76),
              "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore\n100");
}

TEST(ResonanceTexts, ReadOutAndTheShortestTextOfAFrequency)
{
    // Currents are rounded to four digits and given in milliamperes, and an absent exact value is
    // put into words instead of a number.
    const SweepPoint point{.f = 159.15494309189535, .simulated = 0.2612, .simulatedFault = {}, .exact = {},
                           .exactFault = PointFault{FaultKind::InvalidOperation, "x"}, .firstHarmonic = 0.25471};
    EXPECT_EQ(ResonanceReadout(point),
              "f = 159.2 Hz; simulata = 261.2 mA; esatta = nessun valore; prima armonica = 254.7 mA");
    EXPECT_EQ(ShortestNumberText(15.9), "15.9");
    EXPECT_EQ(ShortestNumberText(1e-5), "1e-05");
    // Shortest refers to the digits, not to the characters: 0.0001 stays in decimals though 1e-04
    // is shorter. The next value needs all its 17 digits to read back as the same double.
    EXPECT_EQ(ShortestNumberText(0.0001), "0.0001");
    EXPECT_EQ(ShortestNumberText(159.15494309189535), "159.15494309189535");
}

} // namespace
} // namespace rlc
