// Quantities as a speech reader says them: the prefix and the unit in words, the digits as FormatSi writes them.

#include "view/spoken_si.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace rlc {
namespace {

// One quantity and the words expected for it. The name also becomes the test's suffix, so it must
// be unique and hold only letters, digits or underscores.
struct SpokenRow {
    const char* name;
    double value;
    // Significant digits, not decimals: 0.062893 s with 4 gives 62.89 milliseconds.
    int digits;
    const char* unit;
    const char* spoken;
};

// Rows are named, not printed byte by byte.
void PrintTo(const SpokenRow& row, std::ostream* out) { *out << row.name; }

class SpokenSiRows : public ::testing::TestWithParam<SpokenRow> {};

TEST_P(SpokenSiRows, SaysThePrefixAndTheUnitInWords)
{
    const SpokenRow& row = GetParam();
    EXPECT_EQ(SpokenSi(row.value, row.digits, row.unit), row.spoken);
}

// Covers the choice of prefix from nano to kilo. Zero takes no prefix, a sign does not affect the
// choice, and trailing zeros are dropped: 4700 with 3 digits is "4.7", not "4.70".
INSTANTIATE_TEST_SUITE_P(
    Units, SpokenSiRows,
    ::testing::Values(SpokenRow{"Milliseconds", 0.062893, 4, "s", "62.89 millisecondi"},
                      SpokenRow{"ZeroSeconds", 0.0, 4, "s", "0 secondi"},
                      SpokenRow{"NegativeMilliamperes", -0.32620, 4, "A", "-326.2 milliampere"},
                      SpokenRow{"Volts", -11.41, 4, "V", "-11.41 volt"}, SpokenRow{"Hertz", 159.0, 4, "Hz", "159 hertz"},
                      SpokenRow{"Microfarads", 1e-5, 3, "F", "10 microfarad"},
                      SpokenRow{"Millihenries", 0.1, 3, "H", "100 millihenry"},
                      SpokenRow{"Kiloohms", 4700.0, 3, "Ω", "4.7 kiloohm"},
                      SpokenRow{"Nanoseconds", 2.5e-9, 3, "s", "2.5 nanosecondi"}),
    [](const ::testing::TestParamInfo<SpokenRow>& row) { return std::string(row.param.name); });

// Here the caller passes the word rather than the symbol; the prefix is still chosen from the
// value and joined to the front of it.
TEST(SpokenSi, AWordGivenIsWrittenAsItIs)
{
    EXPECT_EQ(SpokenSiWithWord(0.2598, 4, "ampere"), "259.8 milliampere");
    EXPECT_EQ(UnitWord("Ω"), "ohm");
    EXPECT_EQ(UnitWord("s"), "secondi");
}

} // namespace
} // namespace rlc
