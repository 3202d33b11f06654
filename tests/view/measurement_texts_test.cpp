/*
 * Covers the texts around a table of measurements: its cells, the residuals' CSV, the measured
 * points laid over the plot, the fault messages and the words that stand for a study's readings.
 * Cells are checked both on chosen values and against std::to_chars over a long random run. The
 * CSV and the reading names are formats that other code reads back, so their bytes are compared
 * exactly.
 */
#include "view/measurement_texts.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace rlc {
namespace {

struct CellRow {
    double value;
    const char* text;
};

class MeasurementCellTextTest : public testing::TestWithParam<CellRow> {};

TEST_P(MeasurementCellTextTest, WritesTheShortestTextWithoutAnExponentInATableRange)
{
    EXPECT_EQ(MeasurementCellText(GetParam().value), GetParam().text);
}

// Decimals are used from 1e-5 up to, but not including, 1e15, whatever the sign. Just outside,
// 9.99e-6 and 1e15 take an exponent, while zero is written plainly as 0.
INSTANTIATE_TEST_SUITE_P(Values, MeasurementCellTextTest,
                         testing::Values(CellRow{40, "40"}, CellRow{0.0005, "0.0005"}, CellRow{1.5e-7, "1.5e-07"},
                                         CellRow{0.0, "0"}, CellRow{-0.0125, "-0.0125"}, CellRow{159.2, "159.2"},
                                         CellRow{1e-5, "0.00001"}, CellRow{9.99e-6, "9.99e-06"},
                                         CellRow{1e15, "1e+15"}, CellRow{123456789012345.6, "123456789012345.6"},
                                         CellRow{0.1 + 0.2, "0.30000000000000004"}));

// The page's library has no floating-point <charconv>: the text found by decimals must be std::to_chars's own.
TEST(MeasurementCellText, EqualsTheStandardLibrarysFixedTextOverManyValues)
{
    // The fixed seed repeats the same values at each run with a given library, so a failure can be
    // reproduced.
    std::mt19937_64 random(20261225);
    // The floored exponent runs from −5 to 14 and the mantissa from 1 to 10, so each decade of the
    // decimal range gets about as many values. Drawing the value itself uniformly would leave the
    // small ones almost untested.
    std::uniform_real_distribution<double> exponent(-5.0, 15.0), mantissa(1.0, 10.0);
    for (int k = 0; k < 20000; ++k) {
        const double value = (k % 2 ? -1.0 : 1.0) * mantissa(random) * std::pow(10.0, std::floor(exponent(random)));
        // Rounding in the product can push a value just past either bound, where the cell's text
        // would have an exponent and the comparison would not apply.
        if (!(std::abs(value) >= 1e-5 && std::abs(value) < 1e15))
            continue;
        char buffer[400];
        char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        // std::to_chars writes no terminating null, so the string's length has to come from the
        // returned end pointer.
        ASSERT_EQ(MeasurementCellText(value), std::string(buffer, static_cast<std::size_t>(end - buffer))) << value;
    }
}

TEST(ResidualsCsv, WritesEachPointWithTheModelAndWhetherItWasFitted)
{
    FitMeasurements m;
    m.resistorVoltage = true;
    m.x = {100, 200};
    m.y = {0.5, 0.75};
    m.uncertainty = {0.01, 0.02};
    m.included = {true, false};
    FitResult r;
    r.model = {0.49, 0.8};
    // The second residual is written as stored: computing 0.75 − 0.8 again in doubles would give
    // −0.050000000000000044, not −0.05.
    r.residuals = {0.010000000000000009, -0.05};
    EXPECT_EQ(ResidualsCsv(r, m), "f [Hz],VR [V],dVR [V],modello [V],residuo [V],usato\r\n"
                                  "100,0.5,0.01,0.49,0.010000000000000009,1\r\n"
                                  "200,0.75,0.02,0.8,-0.05,0\r\n");
    // The same points now count as a waveform of current, which changes the headings and units.
    // Without uncertainties their column disappears, and without inclusion flags each point counts
    // as used, so the second row's last cell turns from 0 to 1.
    m.waveform = true;
    m.resistorVoltage = false;
    m.uncertainty.clear();
    m.included.clear();
    EXPECT_EQ(ResidualsCsv(r, m), "t [s],I [A],modello [A],residuo [A],usato\r\n"
                                  "100,0.5,0.49,0.010000000000000009,1\r\n"
                                  "200,0.75,0.8,-0.05,1\r\n");
}

TEST(MeasuredWaveform, StandsEachSampleInItsPeriodsSlotFromTheFirstSamplesOn)
{
    // 100 Hz, two slots of 100 samples each 50 units wide; the shift moves 2.5 ms into the second period.
    const PlotScale scale{.N = 100, .NP = 2, .f = 100.0};
    const std::vector<PlotPoint> points =
        MeasuredWaveformUserPoints(scale, 2.0, {0.0, 0.0025, 0.0100, 0.0250, 0.0092}, {1.0, -2.0, 0.5, 1.0, 0.0}, 0.001);
    ASSERT_EQ(points.size(), 4u); // t = 25 ms, three periods on, is beyond the two slots
    // A period of 10 ms is 50 units: 2.5 ms plus the 1 ms shift gives 3.5 × 5 = 17.5. Heights are
    // 50 + 40 × i / peak, so −2 A on a peak of 2 A falls to 10. Points keep the order of the
    // samples, hence 51 after 55.
    const std::vector<std::pair<double, double>> expected{{5.0, 70.0}, {17.5, 10.0}, {55.0, 60.0}, {51.0, 50.0}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(points[k].x, expected[k].first, 1e-9) << k;
        EXPECT_NEAR(points[k].y, expected[k].second, 1e-12) << k;
    }
    // With N = 0 there is no slot to place a sample in, and the result is empty.
    EXPECT_TRUE(MeasuredWaveformUserPoints({.N = 0, .NP = 2, .f = 100.0}, 1.0, {0.0}, {1.0}, 0.0).empty());
    EXPECT_EQ(MeasuredWaveformLegendText(1e-3), "Punti verdi: la forma d'onda misurata, spostata di 1.0000E-03 s per "
                                                "allinearla al regime del circuito, sulla stessa scala della curva rossa.");
}

TEST(MeasurementTexts, SayWhatTheWindowSays)
{
    EXPECT_EQ(ResidualsPlotLabel(0.0012345), "residui (misura − modello), ±0.0012");
    EXPECT_EQ(ResidualsPlotLabel(1.5e-5), "residui (misura − modello), ±1.5e-05");
    EXPECT_EQ(UnreadableMeasurementsText("il file è vuoto"), "Le misure non si leggono: il file è vuoto.");
    EXPECT_EQ(FitFailedText("la tabella è vuota"), "L'adattamento non riesce: la tabella è vuota.");
    // The error for a table without rows is reworded and loses its position, while the one below
    // keeps its row and column in front of the reason.
    EXPECT_EQ(TableFaultReason(MeasurementReadError(0, 0, "nessuna misura: dopo l'intestazione non c'è alcuna riga")),
              "la tabella è vuota");
    EXPECT_EQ(TableFaultReason(MeasurementReadError(3, 1, "«abc» non è un numero")), "riga 3, colonna 1: «abc» non è un numero");
    EXPECT_EQ(FileTooLargeText("a.csv"), "Il file a.csv è troppo grande per una tabella di misure.");
    const std::array<std::string_view, 3> titles =
        MeasurementColumnTitles({MeasurementKind::Waveform, MeasuredQuantity::ResistorVoltage});
    EXPECT_EQ(titles[0], "t [s]");
    EXPECT_EQ(titles[1], "VR [V]");
    EXPECT_EQ(titles[2], "dVR [V]");
}

struct ReadingRow {
    int index;
    const char* name;
};

class StudyReadingNameTest : public testing::TestWithParam<ReadingRow> {};

// The file's words are what other versions read: each reading goes there and back under its own name.
TEST_P(StudyReadingNameTest, NamesEachReadingAndReadsTheNameBack)
{
    EXPECT_EQ(StudyReadingName(GetParam().index), GetParam().name);
    EXPECT_EQ(StudyReadingIndex(GetParam().name), GetParam().index);
}

// Tests are named by index because GoogleTest accepts only letters, digits and underscores in
// these names, and "picco-picco" has a hyphen.
INSTANTIATE_TEST_SUITE_P(Readings, StudyReadingNameTest,
                         testing::Values(ReadingRow{0, "picco"}, ReadingRow{1, "picco-picco"}, ReadingRow{2, "efficace"}),
                         [](const testing::TestParamInfo<ReadingRow>& row) { return "Index" + std::to_string(row.param.index); });

TEST(StudyMeasurementNamesTest, ReadsWhatItDoesNotKnowAsAPeakAndNamesTheKinds)
{
    // Indices outside 0 to 2 fall back to the peak, and so do unknown words. The match is
    // case-sensitive: "Efficace" gives 0, not 2, so a caller cannot tell an unknown word from a
    // real "picco".
    EXPECT_EQ(StudyReadingName(-1), "picco");
    EXPECT_EQ(StudyReadingName(3), "picco");
    EXPECT_EQ(StudyReadingIndex(""), 0);
    EXPECT_EQ(StudyReadingIndex("Efficace"), 0);
    EXPECT_EQ(StudyMeasurementKindName(true), "forma d'onda");
    EXPECT_EQ(StudyMeasurementKindName(false), "risonanza");
}

} // namespace
} // namespace rlc
