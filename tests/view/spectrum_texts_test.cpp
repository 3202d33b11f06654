/*
 * Pins down the Italian texts and the panel geometry that are derived from a computed spectrum.
 * The tests start from the default circuit's spectrum, where entry k of the lines is harmonic k
 * and entry 0 is the mean, and pass it to the text functions or to a layout built for a linear or
 * decibel axis. Where a simulation has to be absent, a test clears the optional fields on its own
 * copy. The literals depend on the default parameters, so changing those defaults means working
 * the expected numbers out again.
 */
#include "view/spectrum_layout.h"
#include "view/spectrum_texts.h"

#include "core/circuit_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rlc {
namespace {

// Goes through the same reading of texts as user input would, then computes harmonics 0 to K,
// which makes K + 1 lines. A larger K is how the layout test gets very narrow columns.
Spectrum DefaultSpectrum(std::int32_t K = kDefaultHarmonics)
{
    return ComputeSpectrum(ReadCircuitParameters(DefaultTexts()), K);
}

struct ReadoutRow {
    std::int32_t k;
    const char* shown;
    const char* spoken;
};

class HarmonicReadoutTest : public testing::TestWithParam<ReadoutRow> {};

// The defaults' spectrum, K = 15: the mean, the fundamental, an even harmonic, the third and the last.
TEST_P(HarmonicReadoutTest, WritesAndSaysTheHarmonic)
{
    // Static, so the spectrum is computed once and shared by the rows; it is const because one row
    // must not alter what the next one reads.
    static const Spectrum spectrum = DefaultSpectrum();
    const ReadoutRow& row = GetParam();
    EXPECT_EQ(HarmonicReadout(spectrum, row.k), row.shown);
    EXPECT_EQ(HarmonicReadout(spectrum, row.k, true), row.spoken);
}

// The rows cross the SI prefixes: 15 * 159 Hz = 2385 Hz is written 2.385 kHz, while the current
// there falls to microamperes. With K = 15, both 16 and -1 are out of range and must give an empty
// text in both forms rather than read outside the lines.
INSTANTIATE_TEST_SUITE_P(
    Defaults, HarmonicReadoutTest,
    testing::Values(
        ReadoutRow{1, "k = 1; f = 159 Hz; e = 6.366 V; iserie esatta = 254.6 mA; simulata = 261 mA; vC = 25.49 V; vL = 25.44 V",
                   "k = 1; f = 159 hertz; e = 6.366 volt; iserie esatta = 254.6 milliampere; simulata = 261 milliampere; "
                   "vC = 25.49 volt; vL = 25.44 volt"},
        ReadoutRow{3, "k = 3; f = 477 Hz; e = 2.122 V; iserie esatta = 7.933 mA; simulata = 7.942 mA; vC = 264.7 mV; vL = 2.377 V",
                   "k = 3; f = 477 hertz; e = 2.122 volt; iserie esatta = 7.933 milliampere; simulata = 7.942 milliampere; "
                   "vC = 264.7 millivolt; vL = 2.377 volt"},
        ReadoutRow{15, "k = 15; f = 2.385 kHz; e = 424.4 mV; iserie esatta = 284.4 µA; simulata = 293 µA; vC = 1.898 mV; vL = 426.3 mV",
                   "k = 15; f = 2.385 kilohertz; e = 424.4 millivolt; iserie esatta = 284.4 microampere; simulata = 293 "
                   "microampere; vC = 1.898 millivolt; vL = 426.3 millivolt"},
        ReadoutRow{16, "", ""}, ReadoutRow{-1, "", ""}));

TEST(HarmonicReadout, SaysWhereTheSimulationGaveNothing)
{
    Spectrum spectrum = DefaultSpectrum();
    // Only the simulated current of the fundamental goes. The readout must keep its place with
    // "non calcolata" and leave the exact figures as they were.
    spectrum.lines[1].iserieSimulated.reset();
    EXPECT_EQ(HarmonicReadout(spectrum, 1),
              "k = 1; f = 159 Hz; e = 6.366 V; iserie esatta = 254.6 mA; simulata = non calcolata; vC = 25.49 V; vL = 25.44 V");
}

TEST(SpectrumTexts, TellTheDefaultsSpectrumInTheWindowsWords)
{
    const Spectrum s = DefaultSpectrum();
    // The two figures of a pair are tied: the fundamental's share is 1 / sqrt(1 + THD²), so a THD
    // of 0.0335 gives 0.9994, shown as 99.94 %.
    EXPECT_EQ(DistortionText(s), "THD iserie = 3.35 %;  fondamentale = 99.94 % del valore efficace;  THD iserie simulata = "
                                 "3.28 %;  fondamentale simulata = 99.95 % del valore efficace");
    // With E = 10 and R = 25, 2E / (πR) = 20 / 78.54 = 0.2546 A, which agrees with the exact peak
    // to the digits shown.
    EXPECT_EQ(EstimateLine(s), "Stima 2E/(πR) = 254.6 mA contro il picco esatto 254.6 mA (+0.0 %); simulato 261 mA.");
    EXPECT_EQ(SpectrumParametersLine(s), "Lo spettro è calcolato per: E = 10 V;  R = 25 ohm;  C = 1e-05 F;  L = 0.1 H;  "
                                         "f = 159 Hz;  N = 1000 campioni per periodo;  NP = 10 periodi visualizzati.");
    // The harmonics named are the three with the largest iserie, and units are spelled out in
    // words because the description is meant to be spoken.
    EXPECT_EQ(SpectrumDescription(s),
              "Spettro delle armoniche da 1 a 15: barre per e(t), iserie esatta e simulata, vC e vL. Le armoniche più ampie "
              "di iserie sono k = 1 (159 hertz, 254.6 milliampere), k = 3 (477 hertz, 7.933 milliampere), k = 5 (795 hertz, "
              "2.652 milliampere). La distorsione armonica totale di iserie è del 3.35 per cento; la fondamentale porta il "
              "99.94 per cento del valore efficace.");
    EXPECT_EQ(SimulationFaultNote(s), "");
    const std::vector<std::string> legend = SpectrumLegendLines(s);
    ASSERT_EQ(legend.size(), 4U);
    EXPECT_EQ(legend[0], "Spettro a regime: l'ampiezza di picco delle armoniche k = 0 … 15 (k = 0: il valore medio), esatte "
                         "dall'impedenza del circuito a k·f e, per iserie, simulate dalla DFT del periodo a regime.");
    EXPECT_EQ(legend[2], DistortionText(s));
    EXPECT_EQ(legend[3], EstimateLine(s));
}

TEST(SpectrumTexts, TellAnEstimateTooLowAndASimulationThatFaulted)
{
    Spectrum s = DefaultSpectrum();
    // The percentage is relative to the exact peak, so 0.9 of it reads as -10.0 %, with the sign
    // written in both directions.
    s.estimate = 0.9 * s.exactPeak;
    // With the simulated values empty, the estimate and distortion lines drop their simulated part
    // altogether, unlike the harmonic readout, which writes a placeholder.
    s.simulatedPeak.reset();
    s.simulated.reset();
    s.simulationFault = "Overflow nella simulazione";
    EXPECT_EQ(EstimateLine(s), "Stima 2E/(πR) = 229.2 mA contro il picco esatto 254.6 mA (-10.0 %).");
    EXPECT_EQ(DistortionText(s), "THD iserie = 3.35 %;  fondamentale = 99.94 % del valore efficace");
    EXPECT_EQ(SimulationFaultNote(s), "Simulazione non riuscita: Overflow nella simulazione");
    // The fault note is the last legend line when there is a fault; without one the legend ends
    // with the estimate.
    EXPECT_EQ(SpectrumLegendLines(s).back(), "Simulazione non riuscita: Overflow nella simulazione");
    EXPECT_EQ(SpectrumDescription(Spectrum{}), "Nessuno spettro calcolato.");
}

// Takes a fraction and gives a percentage without its sign. Trailing zeros stay, so 1.0 is
// "100.00", and 12.3456 rounds up to "12.35".
TEST(PercentText, RoundsToTwoDecimals)
{
    EXPECT_EQ(PercentText(0.0335), "3.35");
    EXPECT_EQ(PercentText(1.0), "100.00");
    EXPECT_EQ(PercentText(0.0), "0.00");
    EXPECT_EQ(PercentText(0.123456), "12.35");
}

TEST(SpectrumLayout, PlacesTheTwoPanelsAndTheirRoundTicks)
{
    const Spectrum s = DefaultSpectrum();
    const SpectrumLayout linear(s, SpectrumAxis::Linear);
    // The flag chooses the panel: false is the upper one, for voltages, and true the lower one,
    // for the current.
    const SpectrumBox upper = linear.Panel(false), lower = linear.Panel(true);
    EXPECT_EQ(upper.left, 78.0);
    EXPECT_EQ(upper.top, 34.0);
    EXPECT_EQ(upper.width, 666.0);
    EXPECT_EQ(upper.height, 200.0);
    EXPECT_EQ(lower.top, 280.0);
    // Harmonics 0 to 15 need 16 columns, because the mean has one of its own.
    EXPECT_EQ(linear.ColumnWidth(), 666.0 / 16.0);
    // The axis ends on a round step above the tallest bar: 25.49 V goes up to 30 V, and 261 mA to
    // 300 mA.
    EXPECT_EQ(linear.VoltageTop(), 30.0);
    EXPECT_DOUBLE_EQ(linear.CurrentTop(), 0.3); // 3 × 0.1, one ulp above 0.3
    std::vector<std::string> labels;
    for (const SpectrumTick& tick : linear.Ticks(true))
        labels.push_back(tick.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"0 A", "100 mA", "200 mA", "300 mA"}));
    // Linear ticks run from zero upwards, so the last one sits on the panel's top edge, y = 280.
    // The decibel ticks below run the other way, from 0 dB down.
    EXPECT_EQ(linear.Ticks(true).back().y, 280.0);
    EXPECT_EQ(linear.ScaleText(false), "ampiezza di picco [V]");
    EXPECT_EQ(linear.Title(true), "iserie: esatta (blu), simulata (rosso)");
    EXPECT_EQ(SpectrumLayout::AxisCaption(s), "armonica k (frequenza k·f, f = 159 Hz)");

    const SpectrumLayout decibel(s, SpectrumAxis::Decibel);
    labels.clear();
    for (const SpectrumTick& tick : decibel.Ticks(false))
        labels.push_back(tick.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"0 dB", "-20 dB", "-40 dB", "-60 dB", "-80 dB"}));
    EXPECT_EQ(decibel.ScaleText(true), "dB rispetto alla barra più alta (261 mA)");
    EXPECT_EQ(decibel.Height(decibel.CurrentTop() / 100.0, decibel.CurrentTop()), 0.5); // -40 dB, half way to the floor
    EXPECT_EQ(decibel.Height(decibel.CurrentTop() * 1e-5, decibel.CurrentTop()), 0.0);  // below the floor
}

TEST(SpectrumLayout, FindsTheHarmonicUnderThePointerAndLaysItsBarsOut)
{
    const Spectrum s = DefaultSpectrum();
    const SpectrumLayout layout(s, SpectrumAxis::Linear);
    EXPECT_EQ(layout.HarmonicAt(77.9), std::nullopt);
    EXPECT_EQ(layout.HarmonicAt(78.0), std::optional<std::int32_t>(0));
    // Columns are closed on the left and open on the right: 78 + 41.625 = 119.625 already belongs
    // to harmonic 1, and the panel's right edge, 78 + 666 = 744, to none.
    EXPECT_EQ(layout.HarmonicAt(78.0 + 666.0 / 16.0), std::optional<std::int32_t>(1));
    EXPECT_EQ(layout.HarmonicAt(743.9), std::optional<std::int32_t>(15));
    EXPECT_EQ(layout.HarmonicAt(744.0), std::nullopt);
    // The current's panel: two bars a harmonic where each has a height, the exact one first, in blue.
    const std::vector<SpectrumBar> bars = layout.Bars(s, true);
    ASSERT_FALSE(bars.empty());
    const SpectrumBar* fundamental = nullptr;
    for (const SpectrumBar& bar : bars)
        if (bar.box.left >= layout.ColumnLeft(1) && bar.box.right() <= layout.ColumnLeft(2)) {
            // The first bar wholly inside column 1 is taken as the exact one, so this search
            // relies on the order in which the bars are returned.
            fundamental = &bar;
            break;
        }
    ASSERT_NE(fundamental, nullptr);
    EXPECT_EQ(fundamental->colour, kSpectrumExactRgb);
    EXPECT_DOUBLE_EQ(fundamental->box.left, layout.ColumnLeft(1) + 0.1 * layout.ColumnWidth());
    // A margin of 0.1 and a width of 0.4 leave room for a second bar of equal width, up to 0.9 of
    // the column.
    EXPECT_DOUBLE_EQ(fundamental->box.width, 0.4 * layout.ColumnWidth());
    EXPECT_DOUBLE_EQ(fundamental->box.bottom(), 480.0);
    // 200 * 0.2546 / 0.3 is about 169.7 pixels; the tolerance absorbs the rounding of 0.2546.
    EXPECT_NEAR(fundamental->box.height, 200.0 * 0.2546 / 0.3, 0.1);
    // The scale beside the title where both fit in the panel with a gap, else a line above it.
    EXPECT_EQ(layout.ScaleBottom(false, 300.0, 354.0, 14.0), 30.0);
    // Widths of 300 + 354 leave 12 of the 666 pixels free and still fit. One pixel more does not,
    // so the scale moves up by its line height of 14.
    EXPECT_EQ(layout.ScaleBottom(true, 300.0, 355.0, 14.0), 262.0);
    // Numbers of 30 pixels in columns of 41.6 fit every harmonic; in 2 pixel columns, every 15th.
    EXPECT_EQ(layout.LabelEvery(30.0), 1);
    // K = 332 makes 333 columns of 666 / 333 = 2 pixels, and 30 / 2 = 15.
    EXPECT_EQ(SpectrumLayout(DefaultSpectrum(332), SpectrumAxis::Linear).LabelEvery(30.0), 15);
}

} // namespace
} // namespace rlc
