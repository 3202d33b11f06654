/*
 * Checks the conversion of plain CSV, with commas between cells and decimal points, into the
 * Italian form with semicolons and decimal commas. One table of cases drives both the whole-string
 * function and the streaming writer, which must produce the same bytes however its input is cut. A
 * small reader then parses the Italian text independently and compares the numbers with the plain
 * ones.
 */
#include "io/csv_dialect.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace rlc {
namespace {

struct DialectCase {
    const char* name;
    std::string plain;
    std::string italian;
};

class CsvDialectCases : public ::testing::TestWithParam<DialectCase> {};

TEST_P(CsvDialectCases, RewritesEveryNumberCellAndKeepsText)
{
    EXPECT_EQ(ToCsvDialect(GetParam().plain, CsvDialect::Italian), GetParam().italian);
    // The plain dialect must hand its input back byte for byte, quotes and line endings included.
    EXPECT_EQ(ToCsvDialect(GetParam().plain, CsvDialect::Plain), GetParam().plain);
}

TEST_P(CsvDialectCases, GivesTheSameBytesWhateverThePiecesItArrivesIn)
{
    const std::string& plain = GetParam().plain;
    // Small steps make the cuts fall inside numbers, between doubled quotes and between CR and LF,
    // so the writer has to carry its state from one call to the next.
    for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
        std::string out;
        CsvDialectWriter writer(CsvDialect::Italian, [&](std::string_view piece) { out += piece; });
        for (std::size_t i = 0; i < plain.size(); i += step)
            writer.Write(std::string_view(plain).substr(i, step));
        // The last cell of a text without a final line break has no delimiter to end it, so the
        // output is compared only after this call.
        writer.Finish();
        EXPECT_EQ(out, GetParam().italian) << "pieces of " << step;
    }
}

// Only a cell that is a number as a whole changes its point: 1.2.3, a lone point and the sentence
// in the error column keep theirs. A plain cell containing a semicolon gains quotes, since it
// would otherwise split in two.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvDialectCases,
    ::testing::Values(
        DialectCase{"samples", "t [s],e [V],iserie [A],vC [V],vL [V]\n0,10,0.06,-1.2E-3,2.155e+01\n",
                    "t [s];e [V];iserie [A];vC [V];vL [V]\n0;10;0,06;-1,2E-3;2,155e+01\n"},
        DialectCase{"empty cells and an error text with a point",
                    "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],errore\n1.5,,0.25,0.2,Instabile. usare N\n",
                    "f [Hz];iserie di picco [A];esatta [A];prima armonica [A];errore\n1,5;;0,25;0,2;Instabile. usare N\n"},
        DialectCase{"a quoted cell keeps its commas and points", "1.5,\"a, b. c\"\n",
                    "1,5;\"a, b. c\"\n"},
        DialectCase{"a quoted cell with an escaped quote", "\"say \"\"1.5\"\"\",2.5\n", "\"say \"\"1.5\"\"\";2,5\n"},
        DialectCase{"a text with a semicolon is quoted", "x;y,1.5\n", "\"x;y\";1,5\n"},
        DialectCase{"no final line break", "1.5,2.5", "1,5;2,5"},
        DialectCase{"no final line break after a quoted cell", "1.5,\"a.b\"", "1,5;\"a.b\""},
        DialectCase{"CRLF lines", "1.5,2.5\r\n3.5\r\n", "1,5;2,5\r\n3,5\r\n"},
        DialectCase{"not numbers stay", "1.2.3,e5,.,-,1e,inf\n", "1.2.3;e5;.;-;1e;inf\n"},
        DialectCase{"numbers", ".5,5.,+1.25E-300\n", ",5;5,;+1,25E-300\n"}),
    [](const ::testing::TestParamInfo<DialectCase>& param) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in parameter names, so spaces
        // become underscores; the names must still differ after that.
        for (const char c : std::string(param.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

/// Reads the Italian file back as a spreadsheet set to Italian would: cells split at semicolons outside quotes, a
/// decimal comma.
std::vector<std::vector<std::string>> ReadItalian(const std::string& text)
{
    // Starts with one open row, and each line break opens another.
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote, and the extra increment
            // skips its second half; a single quote closes the quoted part.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';' || c == '\n') {
            rows.back().push_back(cell);
            cell.clear();
            if (c == '\n')
                rows.emplace_back();
        } else {
            cell += c;
        }
    }
    // Drops the empty row opened by the final line break. The text must therefore end in one, or
    // its last row would be lost here.
    rows.pop_back();
    return rows;
}

TEST(CsvDialect, ItalianFileReadBackGivesTheSameNumbersAsThePlainOne)
{
    const std::string plain = "t [s],iserie [A]\n0,0.0603\n1.5915494309189535e-05,0.26099\n3.2e-5,-1e-300\n";
    const auto rows = ReadItalian(ToCsvDialect(plain, CsvDialect::Italian));
    // One header and three data rows; stopping on a mismatch keeps the index r - 1 below within
    // the expected array.
    ASSERT_EQ(rows.size(), 4u);
    const double expected[3][2] = {{0, 0.0603}, {1.5915494309189535e-05, 0.26099}, {3.2e-5, -1e-300}};
    for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            std::string cell = rows[r][c];
            for (char& ch : cell)
                ch = ch == ',' ? '.' : ch;
            // Exact equality is right because the conversion changes only the separator: the
            // digits stay, so 1,5915494309189535e-05 parses to the same double once its comma is a
            // point again.
            EXPECT_EQ(std::stod(cell), expected[r - 1][c]) << rows[r][c];
        }
    }
    EXPECT_EQ(rows[0], (std::vector<std::string>{"t [s]", "iserie [A]"}));
}

} // namespace
} // namespace rlc
