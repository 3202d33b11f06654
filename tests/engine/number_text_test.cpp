/*
 * Pins how typed text becomes a number, how a double is rounded to a 32-bit integer and how
 * results are printed. The tables feed ParseNumber, RoundToLong and FormatNumber one row at a
 * time, with the row's name as the test name. Accepted input is compared exactly, without a
 * tolerance, and refused input must raise a Fault of the right kind whose message helps the user
 * find the text. A last test repeats a few conversions under a locale with a decimal comma, since
 * neither direction may depend on it.
 */
#include "engine_test_support.h"
#include "fault.h"
#include "number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using rlc::Fault;
using rlc::FaultKind;
using rlc::testing_support::ExpectFault;

struct ParseCase {
    const char* name;
    const char* text;
    double expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in place
// of a dump of its bytes. The other case types have one for the same reason.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseNumberAccepts : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberAccepts, GivesTheValueWritten)
{
    const double value = rlc::ParseNumber(GetParam().text, "E");
    EXPECT_EQ(value, GetParam().expected) << '"' << GetParam().text << '"';
    // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is compared separately. It matters for
    // "-1e-400", which must give -0.0.
    EXPECT_EQ(std::signbit(value), std::signbit(GetParam().expected));
}

// A prefix may stand where the decimal point would be: "4k7" is 4.7 times 1000, or 4700, and
// "1Meg5" is 1.5e6. A prefix also combines with an exponent, so "1e3k" is 1e6. Both the micro sign
// (C2 B5) and the Greek mu (CE BC) are taken. The no-break space literal is split before the 7
// because a hex escape would otherwise swallow that digit. Values too small for a double become
// zero without a fault, even when the exponent itself has 20 digits and would not fit a 64-bit
// integer.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseNumberAccepts,
    testing::Values(ParseCase{"DefaultE", "10", 10}, ParseCase{"DefaultR", "25", 25},
                    ParseCase{"DefaultC", "1e-5", 1e-5}, ParseCase{"DefaultL", "0.1", 0.1},
                    ParseCase{"DefaultF", "159", 159}, ParseCase{"DefaultN", "1000", 1000},
                    ParseCase{"SurroundingBlanks", " \t42  ", 42}, ParseCase{"NoBreakSpace", "\xC2\xA0" "7", 7},
                    ParseCase{"Negative", "-3.5", -3.5}, ParseCase{"PlusSign", "+2", 2},
                    ParseCase{"LeadingPoint", ".5", 0.5}, ParseCase{"TrailingPoint", "5.", 5},
                    ParseCase{"CapitalExponent", "2.5E+2", 250}, ParseCase{"NegativeExponent", "15e-1", 1.5},
                    ParseCase{"Pico", "3p", 3e-12}, ParseCase{"Nano", "3n", 3e-9}, ParseCase{"MicroU", "2.2u", 2.2e-6},
                    ParseCase{"MicroSign", "2.2\xC2\xB5", 2.2e-6}, ParseCase{"GreekMu", "2.2\xCE\xBC", 2.2e-6},
                    ParseCase{"Milli", "10m", 0.01}, ParseCase{"PrefixAfterBlank", "100 m", 0.1},
                    ParseCase{"Kilo", "4.7k", 4700}, ParseCase{"CapitalKilo", "1K", 1000},
                    ParseCase{"Mega", "1meg", 1e6}, ParseCase{"MegaAnyCase", "2MEG", 2e6}, ParseCase{"Giga", "2G", 2e9},
                    ParseCase{"PrefixAndExponent", "1e3k", 1e6}, ParseCase{"ResistorCodeKilo", "4k7", 4700},
                    ParseCase{"ResistorCodeMicro", "2u2", 2.2e-6}, ParseCase{"ResistorCodeMega", "1Meg5", 1.5e6},
                    ParseCase{"NegativeResistorCode", "-4k7", -4700},
                    ParseCase{"UnderflowIsZero", "1e-400", 0.0}, ParseCase{"NegativeUnderflow", "-1e-400", -0.0},
                    ParseCase{"Subnormal", "5e-324", 5e-324}, ParseCase{"Largest", "1.7976931348623157e308",
                                                                          std::numeric_limits<double>::max()},
                    ParseCase{"HugeNegativeExponent", "1e-99999999999999999999", 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefuseCase {
    const char* name;
    const char* text;
    FaultKind kind;
    // Only a fragment of the message, usually the quoted input, so the rest of the sentence can
    // change without touching this table.
    const char* messagePart;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class ParseNumberRefuses : public testing::TestWithParam<RefuseCase> {};

TEST_P(ParseNumberRefuses, NamesTheFieldAndTheText)
{
    const RefuseCase& c = GetParam();
    // The start of the message is built from FaultKindName, so the wording of a kind has to match
    // what the parser puts before the field name.
    ExpectFault([&c] { rlc::ParseNumber(c.text, "L"); }, c.kind,
                std::string(rlc::FaultKindName(c.kind)) + " nel campo L", c.messagePart);
}

// These rows mark the edges of the accepted forms. A blank may precede a prefix ("100 m") but may
// not split a resistor code ("4 k7"), and a code cannot also contain a point ("1.5k7"). A capital
// M alone is refused as ambiguous between milli and mega, and the message names both spellings to
// use. Any comma is refused with a hint to use the point, whether it was meant for decimals or
// thousands. Overflow is judged after scaling: 1e306 fits a double, but "1e306G" means 1e315 and
// does not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberRefuses,
    testing::Values(
        RefuseCase{"Empty", "", FaultKind::InvalidNumber, "vuoto"},
        RefuseCase{"Blanks", "   ", FaultKind::InvalidNumber, "vuoto"},
        RefuseCase{"Letters", "abc", FaultKind::InvalidNumber, "\"abc\""},
        RefuseCase{"DecimalComma", "0,1", FaultKind::InvalidNumber, "usare il punto"},
        RefuseCase{"ThousandsComma", "1,000", FaultKind::InvalidNumber, "usare il punto"},
        RefuseCase{"TwoNumbers", "1 2", FaultKind::InvalidNumber, "\"1 2\""},
        RefuseCase{"ExponentWithoutDigits", "1e", FaultKind::InvalidNumber, "\"1e\""},
        RefuseCase{"ExponentSignOnly", "1e+", FaultKind::InvalidNumber, "\"1e+\""},
        RefuseCase{"SignOnly", "-", FaultKind::InvalidNumber, "\"-\""},
        RefuseCase{"DoubleSign", "--1", FaultKind::InvalidNumber, "\"--1\""},
        RefuseCase{"Unit", "10V", FaultKind::InvalidNumber, "\"10V\""},
        RefuseCase{"TwoPrefixes", "1kk", FaultKind::InvalidNumber, "\"1kk\""},
        RefuseCase{"ResistorCodeAfterBlank", "4 k7", FaultKind::InvalidNumber, "\"4 k7\""},
        RefuseCase{"ResistorCodeWithPoint", "1.5k7", FaultKind::InvalidNumber, "\"1.5k7\""},
        RefuseCase{"BareMega", "1M", FaultKind::InvalidNumber, "Scrivere m per milli (1e-3) o meg per mega (1e6)"},
        RefuseCase{"BareMegaResistorCode", "4M7", FaultKind::InvalidNumber, "ambiguo"},
        RefuseCase{"BeyondDouble", "1e400", FaultKind::Overflow, "\"1e400\""},
        RefuseCase{"BeyondDoubleNegative", "-2e308", FaultKind::Overflow, "\"-2e308\""},
        RefuseCase{"BeyondDoubleByPrefix", "1e306G", FaultKind::Overflow, "\"1e306G\""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no field name the message goes straight from the kind to the quoted text, leaving out "nel
// campo".
TEST(ParseNumber, WithoutFieldStillQuotesTheText)
{
    ExpectFault([] { rlc::ParseNumber("x"); }, FaultKind::InvalidNumber, "Numero non valido: \"x\"");
}

struct RoundCase {
    const char* name;
    double value;
    std::int32_t expected;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class RoundToLongRounds : public testing::TestWithParam<RoundCase> {};

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves away from zero, as
// std::round does, would fail on 0.5, 2.5 and 4.5.
TEST_P(RoundToLongRounds, HalvesGoToEven)
{
    EXPECT_EQ(rlc::RoundToLong(GetParam().value), GetParam().expected);
}

// SmallestHalf lies below the 32-bit minimum but is accepted, because the tie goes to the even
// -2147483648, which fits. The range therefore applies to the rounded result and not to the input.
// BelowHalf is just under 2.5 and must not be mistaken for a tie.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundToLongRounds,
    testing::Values(RoundCase{"Half", 0.5, 0}, RoundCase{"OneAndHalf", 1.5, 2}, RoundCase{"TwoAndHalf", 2.5, 2},
                    RoundCase{"ThreeAndHalf", 3.5, 4}, RoundCase{"FourAndHalf", 4.5, 4},
                    RoundCase{"NegativeHalf", -0.5, 0}, RoundCase{"NegativeOneAndHalf", -1.5, -2},
                    RoundCase{"TenAndHalf", 10.5, 10}, RoundCase{"ElevenAndHalf", 11.5, 12},
                    RoundCase{"BelowHalf", 2.4999999999999996, 2}, RoundCase{"Largest", 2147483647.0, 2147483647},
                    RoundCase{"Smallest", -2147483648.0, std::numeric_limits<std::int32_t>::min()},
                    RoundCase{"SmallestHalf", -2147483648.5, std::numeric_limits<std::int32_t>::min()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundToLong, OutsideThe32BitRangeIsAnOverflow)
{
    // 2147483647.5 is the mirror of SmallestHalf: its even neighbour is 2147483648, one past the
    // maximum, so it overflows. NaN is reported as an overflow too, and never reaches an integer
    // conversion as a value.
    for (double value : {2147483647.5, 2147483648.0, -2147483649.0, 1e10, std::nan("")}) {
        // Adds the current value to a failure message, since all the values share one test.
        SCOPED_TRACE(value);
        ExpectFault([value] { rlc::RoundToLong(value); }, FaultKind::Overflow, "Overflow nella conversione a intero");
    }
}

struct FormatCase {
    const char* name;
    double value;
    rlc::NumberFormat format;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

constexpr auto Sci2 = rlc::NumberFormat::Scientific2;
constexpr auto Sci4 = rlc::NumberFormat::Scientific4;
constexpr auto Fixed2 = rlc::NumberFormat::Fixed2;

class FormatNumberWrites : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberWrites, ThePattern)
{
    EXPECT_EQ(rlc::FormatNumber(GetParam().value, GetParam().format), GetParam().expected);
}

// Rounding can change the exponent: 9.999 to two decimals is 10.00, which must be written as
// 1.00E+01. The exponent has at least two digits and takes a third when needed. A result that
// shows as zero loses its minus sign, so -0.0 and -0.001 print without one, while -0.25 keeps it.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatNumberWrites,
    testing::Values(FormatCase{"Qris", 4.0, Sci2, "4.00E+00"}, FormatCase{"Zero", 0.0, Sci2, "0.00E+00"},
                    FormatCase{"NegativeZero", -0.0, Sci2, "0.00E+00"},
                    FormatCase{"Peak", 0.2612345, Sci2, "2.61E-01"},
                    FormatCase{"NegativeScientific", -0.2612345, Sci2, "-2.61E-01"},
                    FormatCase{"RoundsUpIntoNextDecade", 9.999, Sci2, "1.00E+01"},
                    FormatCase{"ThreeDigitExponent", 1.5e-100, Sci2, "1.50E-100"},
                    FormatCase{"Fris", 159.15494309189535, Sci4, "1.5915E+02"},
                    FormatCase{"FourDigitsNegativeExponent", 0.000123456, Sci4, "1.2346E-04"},
                    FormatCase{"FixedZero", 0.0, Fixed2, "0.00"}, FormatCase{"FixedNegative", -0.25, Fixed2, "-0.25"},
                    FormatCase{"FixedRoundsToZero", -0.001, Fixed2, "0.00"},
                    FormatCase{"FixedLarge", 62893.08176, Fixed2, "62893.08"},
                    FormatCase{"FixedBelowOne", 0.5, Fixed2, "0.50"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumberText, IgnoresTheLocaleDecimalSeparator)
{
    // Copied into a string because a later setlocale call may overwrite the text its pointer
    // refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The first installed locale wins, as the && stops at the first call that succeeds. A failed
    // call leaves the locale unchanged, so the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8") &&
        !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(rlc::ParseNumber("0.1"), 0.1);
    EXPECT_EQ(rlc::FormatNumber(0.25, rlc::NumberFormat::Fixed2), "0.25");
    EXPECT_EQ(rlc::FormatNumber(4.0, rlc::NumberFormat::Scientific2), "4.00E+00");
    // The locale belongs to the whole process, so it is put back for later tests. The checks above
    // are EXPECT and not ASSERT so that a failed one still gets here.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
