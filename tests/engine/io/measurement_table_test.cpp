/*
 * Exercises the reader that turns measurement text (CSV files, spreadsheet pastes, instrument
 * exports) into a table in SI units. One table of cases covers files that must be read, with their
 * column kinds, values and source lines; another covers files that must be refused, with the exact
 * message and position. The last tests cover the parsing of a column choice given as text and a
 * write and read round trip.
 */
#include "io/measurement_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rlc {
namespace {

constexpr MeasurementColumns kResonanceCurrent{MeasurementKind::Resonance, MeasuredQuantity::Current};
constexpr MeasurementColumns kResonanceVoltage{MeasurementKind::Resonance, MeasuredQuantity::ResistorVoltage};
constexpr MeasurementColumns kWaveformVoltage{MeasurementKind::Waveform, MeasuredQuantity::ResistorVoltage};
constexpr MeasurementColumns kWaveformCurrent{MeasurementKind::Waveform, MeasuredQuantity::Current};

struct ReadableFile {
    const char* name;
    std::string text;
    // The column choice passed in by the caller. It decides only when the text has no header: in
    // header_wins_over_choice a resonance voltage is chosen, yet t [s],I [A] yields a waveform
    // current.
    std::optional<MeasurementColumns> chosen;
    MeasurementColumns columns;
    bool fromHeader;
    std::vector<double> x, y, uncertainty;
    // Line of the source text for each row, counted from 1 with blank, preamble and header lines
    // included. Left empty, it means the case does not check lines, whereas an empty uncertainty
    // means that the table must have none.
    std::vector<int> lines;
};

class ReadableFileTest : public testing::TestWithParam<ReadableFile> {};

TEST_P(ReadableFileTest, ReadsEveryRowInSiUnits)
{
    const ReadableFile& file = GetParam();
    const MeasurementTable table = ReadMeasurementTable(file.text, file.chosen);
    EXPECT_EQ(table.columns, file.columns);
    EXPECT_EQ(table.columnsFromHeader, file.fromHeader);
    // Stops on a length mismatch, because the loop indexes the table by the expected size.
    ASSERT_EQ(table.x.size(), file.x.size());
    for (std::size_t i = 0; i < file.x.size(); ++i) {
        // Allows a few units in the last place, since scaling by a unit prefix, such as 12.5 mV to
        // 0.0125 V, may round.
        EXPECT_DOUBLE_EQ(table.x[i], file.x[i]) << "row " << i;
        EXPECT_DOUBLE_EQ(table.y[i], file.y[i]) << "row " << i;
    }
    ASSERT_EQ(table.uncertainty.size(), file.uncertainty.size());
    for (std::size_t i = 0; i < file.uncertainty.size(); ++i)
        EXPECT_DOUBLE_EQ(table.uncertainty[i], file.uncertainty[i]) << "row " << i;
    if (!file.lines.empty()) {
        EXPECT_EQ(table.lines, file.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadableFileTest,
    testing::Values(
        ReadableFile{"comma_point", "f [Hz],I [A]\n100,0.01\n159.2,0.25\n", std::nullopt, kResonanceCurrent, true,
                     {100, 159.2}, {0.01, 0.25}, {}, {2, 3}},
        ReadableFile{"semicolon_decimal_comma", "f [kHz];VR [mV]\r\n0,1;12,5\r\n0,2;30\r\n", std::nullopt,
                     kResonanceVoltage, true, {100, 200}, {0.0125, 0.030}, {}, {2, 3}},
        ReadableFile{"spreadsheet_paste_tab", "f [Hz]\tVR [V]\tdVR [V]\n100\t1,5\t0,1\n200\t2,5\t0,1\n", std::nullopt,
                     kResonanceVoltage, true, {100, 200}, {1.5, 2.5}, {0.1, 0.1}, {}},
        ReadableFile{"paste_without_header", "100\t0,5\n200\t0,75", kResonanceCurrent, kResonanceCurrent, false,
                     {100, 200}, {0.5, 0.75}, {}, {1, 2}},
        ReadableFile{"oscilloscope_preamble",
                     "Model,DSO-X 1102G\nSample Interval,1.0E-06\nRecord Length,3\n\nt [ms],VR [mV]\n-0.001,-5.5\n"
                     "0,12\n0.001,20\n",
                     std::nullopt, kWaveformVoltage, true, {-1e-6, 0.0, 1e-6}, {-0.0055, 0.012, 0.020}, {}, {6, 7, 8}},
        ReadableFile{"utf8_bom_and_blank_lines", "\xEF\xBB\xBFt [us],iserie [mA]\n\n1,2\n\n2,4\n\n", std::nullopt,
                     kWaveformCurrent, true, {1e-6, 2e-6}, {0.002, 0.004}, {}, {3, 5}},
        ReadableFile{"micro_sign_and_uncertainty", "f [MHz],I [\xC2\xB5" "A],dI [nA]\n0.001,250,500\n", std::nullopt,
                     kResonanceCurrent, true, {1000}, {250e-6}, {500e-9}, {}},
        ReadableFile{"quoted_decimal_commas", "\"f [Hz]\",\"VR [V]\"\n\"100\",\"1,25\"\n\"2e2\",\"3,5\"\n",
                     std::nullopt, kResonanceVoltage, true, {100, 200}, {1.25, 3.5}, {}, {}},
        ReadableFile{"quoted_field_over_two_lines", "\"nota\",\"prima riga\nseconda, \"\"citata\"\"\"\nf,I\n50,1\n",
                     std::nullopt, kResonanceCurrent, true, {50}, {1}, {}, {4}},
        ReadableFile{"names_without_units_and_parentheses", "freq (Hz),V (mV)\n+1e3,+2.5E1\n", std::nullopt,
                     kResonanceVoltage, true, {1000}, {0.025}, {}, {}},
        // A waveform goes below zero, where a resonance table's readings may not.
        ReadableFile{"signed_waveform_values", "tempo (ms),V (mV)\n-1,-2.5E1\n", std::nullopt, kWaveformVoltage, true,
                     {-0.001}, {-0.025}, {}, {}},
        ReadableFile{"header_wins_over_choice", "t [s],I [A]\n0,1\n", kResonanceVoltage, kWaveformCurrent, true, {0},
                     {1}, {}, {}},
        ReadableFile{"trailing_empty_field", "f [Hz];I [A];\n10;1;\n20;2;\n", std::nullopt, kResonanceCurrent, true,
                     {10, 20}, {1, 2}, {}, {}},
        ReadableFile{"crlf_and_spaces", "f [Hz] , I [A]\r\n 10 , 1 \r\n", std::nullopt, kResonanceCurrent, true, {10},
                     {1}, {}, {}}),
    [](const testing::TestParamInfo<ReadableFile>& row) { return std::string(row.param.name); });

struct BrokenFile {
    const char* name;
    std::string text;
    std::optional<MeasurementColumns> chosen;
    const char* message;
    // Counted from 1, like the column. Column 0 means that the fault concerns the whole line, and
    // both are 0 when it concerns the whole file.
    int line;
    int column;
};

class BrokenFileTest : public testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFileTest, SaysWhereAndWhy)
{
    const BrokenFile& file = GetParam();
    try {
        ReadMeasurementTable(file.text, file.chosen);
        // Reached only when the reader accepts the text. An exception of another type is not
        // caught below, and GoogleTest reports it as a failure too.
        FAIL() << "read without a fault";
    } catch (const MeasurementReadError& error) {
        // Compares the full text, so rewording a message in the reader means updating its row
        // here.
        EXPECT_STREQ(error.what(), file.message);
        EXPECT_EQ(error.line(), file.line);
        EXPECT_EQ(error.column(), file.column);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFileTest,
    testing::Values(
        BrokenFile{"number_with_two_commas",
                   "f [Hz];I [A]\n" + std::string(12, '\n') + "100;0,5\n200;1,2,3\n", std::nullopt,
                   "riga 15, colonna 2: «1,2,3» non è un numero", 15, 2},
        BrokenFile{"word_in_data", "f,I\n1,2\nabc,3\n", std::nullopt, "riga 3, colonna 1: «abc» non è un numero", 3, 1},
        BrokenFile{"short_row", "f,I\n1,2\n3\n", std::nullopt, "riga 3: 1 campo invece di 2", 3, 0},
        BrokenFile{"empty_value", "f;I\n1;\n", std::nullopt, "riga 2, colonna 2: manca il valore", 2, 2},
        BrokenFile{"missing_middle_value", "f;I;dI\n1;;0.1\n", std::nullopt, "riga 2, colonna 2: manca il valore", 2, 2},
        BrokenFile{"empty_file", "", std::nullopt, "il file è vuoto", 0, 0},
        BrokenFile{"only_blank_lines", "\n\r\n  \n", std::nullopt, "il file è vuoto", 0, 0},
        BrokenFile{"binary_file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), std::nullopt,
                   "riga 1: il file non è un testo in UTF-8", 1, 0},
        BrokenFile{"nul_bytes", std::string("f,I\n1,2\0", 8), std::nullopt,
                   "riga 2: il file non è un testo (contiene byte nulli)", 2, 0},
        BrokenFile{"no_header_no_choice", "1,2\n3,4\n", std::nullopt,
                   "mancano i nomi delle colonne (un'intestazione come «f [Hz],VR [V]»): scegliere che cosa contengono",
                   0, 0},
        BrokenFile{"header_only", "f [Hz],I [A]\n", std::nullopt,
                   "nessuna misura: dopo l'intestazione non c'è alcuna riga di numeri", 0, 0},
        BrokenFile{"wrong_unit", "f [kV],I [A]\n1,2\n", std::nullopt,
                   "riga 1, colonna 1: l'unità «kV» non è Hz con un prefisso del SI", 1, 1},
        BrokenFile{"unknown_second_column", "t [s],CH1 [V]\n1,2\n", std::nullopt,
                   "riga 1, colonna 2: «CH1 [V]» non è una colonna nota: si legge I, iserie o VR", 1, 2},
        BrokenFile{"uncertainty_of_another_quantity", "f,VR,dI\n1,2,3\n", std::nullopt,
                   "riga 1, colonna 3: «dI» non è l'incertezza dvr", 1, 3},
        BrokenFile{"unclosed_quote", "f,I\n1,\"2\n", std::nullopt, "riga 2: virgolette aperte e mai chiuse", 2, 0},
        BrokenFile{"zero_frequency", "f,I\n0,1\n", std::nullopt,
                   "riga 2, colonna 1: la frequenza deve essere maggiore di zero", 2, 1},
        BrokenFile{"negative_peak", "f,VR\n100,0.1\n150,-0.2\n", std::nullopt,
                   "riga 3, colonna 2: un picco, un picco-picco o un valore efficace non è negativo", 3, 2},
        BrokenFile{"negative_uncertainty", "f,I,dI\n1,1,-0.1\n", std::nullopt,
                   "riga 2, colonna 3: l'incertezza deve essere maggiore di zero", 2, 3},
        BrokenFile{"infinity_is_no_number", "t,I\n1,inf\n", std::nullopt, "riga 2, colonna 2: «inf» non è un numero",
                   2, 2},
        BrokenFile{"long_field_shortened", "f,I\n1," + std::string(50, 'x') + "\n", std::nullopt,
                   "riga 2, colonna 2: «xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…» non è un numero", 2, 2},
        BrokenFile{"four_columns_without_header", "1,2,3,4\n", kResonanceCurrent,
                   "riga 1: 4 colonne: se ne leggono due o tre (la terza è l'incertezza)", 1, 0}),
    [](const testing::TestParamInfo<BrokenFile>& row) { return std::string(row.param.name); });

TEST(MeasurementColumnsTest, ReadsTheFourChoicesAndNothingElse)
{
    EXPECT_EQ(ParseMeasurementColumns("f,I"), kResonanceCurrent);
    EXPECT_EQ(ParseMeasurementColumns("f,VR"), kResonanceVoltage);
    EXPECT_EQ(ParseMeasurementColumns("t,VR"), kWaveformVoltage);
    EXPECT_EQ(ParseMeasurementColumns("t,i"), kWaveformCurrent);
    // The text has to match as a whole: a known first letter followed by extra commas gives no
    // value, and so does an unknown first letter.
    EXPECT_EQ(ParseMeasurementColumns("f,V,R"), std::nullopt);
    EXPECT_EQ(ParseMeasurementColumns("x,I"), std::nullopt);
}

TEST(MeasurementTableTest, WrittenTableReadsBackBitForBit)
{
    MeasurementTable table;
    table.columns = kResonanceVoltage;
    // The values mix magnitudes and include numbers without a short decimal form, so a writer with
    // a fixed, small number of digits would fail the comparison below.
    table.x = {0.1, 159.15494309189535, 1e6};
    table.y = {1.0 / 3.0, 2.5e-7, 12.0};
    table.uncertainty = {0.01, 1e-9, 0.5};
    const std::string text = WriteMeasurementTable(table);
    // One third needs 16 digits to read back as the same double, while 0.1 stays short. The header
    // uses units without a prefix, so reading applies no scaling that could round.
    EXPECT_TRUE(text.starts_with("f [Hz],VR [V],dVR [V]\r\n0.1,0.3333333333333333,0.01\r\n"));
    const MeasurementTable back = ReadMeasurementTable(text);
    EXPECT_EQ(back.columns, table.columns);
    // Vector equality compares the doubles exactly, unlike the tolerant checks on the parsed files
    // above. The lines are not compared, because the table built here never fills them.
    EXPECT_EQ(back.x, table.x);
    EXPECT_EQ(back.y, table.y);
    EXPECT_EQ(back.uncertainty, table.uncertainty);
}

} // namespace
} // namespace rlc
