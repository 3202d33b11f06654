/*
 * Checks the conversion between numbers and the texts shown or typed in the fields. ParseNumber is
 * tried with accepted forms, then with refusals whose messages must quote the text briefly and
 * without raw control or invisible characters. RoundToLong is checked at halves and at the 32-bit
 * limits, and the formatters against fixed texts, with the output of FormatWithPrefix read back
 * through ParseNumber. Most groups pair a table of named rows with one parameterized test, and a
 * last test repeats a few conversions under a locale with a decimal comma.
 */
#include "engine_test_support.h"
#include "core/fault.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using rlc::Fault;
using rlc::FaultKind;
using rlc::testing_support::ExpectFault;

// A text and the double it must give, compared exactly.
struct ParseCase {
    const char* name;
    const char* text;
    double expected;
};

// Failure reports then show the row's name, not the bytes of the struct. The other tables below do
// the same.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseNumberAccepts : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberAccepts, GivesTheValueWritten)
{
    const double value = rlc::ParseNumber(GetParam().text, "E");
    EXPECT_EQ(value, GetParam().expected) << '"' << GetParam().text << '"';
    // -0.0 == 0.0 holds, so the comparison above can't tell a lost minus. The row "-1e-400" needs
    // this check, as it must give negative zero.
    EXPECT_EQ(std::signbit(value), std::signbit(GetParam().expected));
}

// A prefix must give the very double that the exponent would: "2.2u" equals 2.2e-6, and a product
// rounded a second time could miss it. In a resistor code the prefix stands for the decimal point,
// so "4k7" is 4.7k. A value too small for a double becomes a signed zero and not a fault, even
// when its exponent wouldn't fit a 64-bit integer.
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
                    ParseCase{"Mega", "1meg", 1e6}, ParseCase{"MegaAnyCase", "2MEG", 2e6},
                    ParseCase{"MegaMixedCase", "3mEg", 3e6}, ParseCase{"Giga", "2G", 2e9},
                    ParseCase{"PrefixAndExponent", "1e3k", 1e6}, ParseCase{"ResistorCodeKilo", "4k7", 4700},
                    ParseCase{"ResistorCodeMicro", "2u2", 2.2e-6}, ParseCase{"ResistorCodeMega", "1Meg5", 1.5e6},
                    ParseCase{"NegativeResistorCode", "-4k7", -4700},
                    ParseCase{"UnderflowIsZero", "1e-400", 0.0}, ParseCase{"NegativeUnderflow", "-1e-400", -0.0},
                    ParseCase{"Subnormal", "5e-324", 5e-324}, ParseCase{"Largest", "1.7976931348623157e308",
                                                                          std::numeric_limits<double>::max()},
                    ParseCase{"HugeNegativeExponent", "1e-99999999999999999999", 0.0}),
    [](const auto& row) { return std::string(row.param.name); });

// A text that must be refused, with a part of the message that tells this refusal from others of
// the same kind.
struct RefuseCase {
    const char* name;
    const char* text;
    FaultKind kind;
    const char* messagePart;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class ParseNumberRefuses : public testing::TestWithParam<RefuseCase> {};

TEST_P(ParseNumberRefuses, NamesTheFieldAndTheText)
{
    const RefuseCase& c = GetParam();
    // The expected start is built from the name of the fault's kind, so every row also checks that
    // the message opens with its kind and the field.
    ExpectFault([&c] { rlc::ParseNumber(c.text, "L"); }, c.kind,
                std::string(rlc::FaultKindName(c.kind)) + " nel campo L", c.messagePart);
}

// A comma is refused and never taken as a decimal point or a thousands separator. A capital M is
// refused because it could mean milli or mega, and the message offers both spellings. "1e306G" is
// an overflow although 1e306 fits a double, so the range is judged after the prefix is applied.
// "1.5k7" would have two decimal points.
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
    [](const auto& row) { return std::string(row.param.name); });

TEST(ParseNumber, WithoutFieldStillQuotesTheText)
{
    // With no field given, the words "nel campo" drop out of the message and the quote remains.
    ExpectFault([] { rlc::ParseNumber("x"); }, FaultKind::InvalidNumber, "Numero non valido: \"x\"");
}

std::string Repeated(std::string_view piece, std::size_t times)
{
    // Repeats a whole piece, so it can also build runs of characters that take several bytes in
    // UTF-8, which the fill constructor of std::string can't do.
    std::string s;
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

// A refused text and the form in which the message shows it, with its quotation marks and, when
// cut, its ellipsis.
struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class FaultQuotes : public testing::TestWithParam<QuoteCase> {};

TEST_P(FaultQuotes, AtMostFortyCharactersOfTheText)
{
    // The whole sentence around the quote is given, so that a cut at the wrong place can't go
    // unnoticed.
    ExpectFault([] { rlc::ParseNumber(GetParam().text, "E"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo E: " + GetParam().quoted + " non è un numero.");
}

// The limit of 40 counts characters of the typed text, not bytes and not what is displayed.
// Thirteen times "ab " is 39 characters, so one more "a" fits. Two leading blanks leave room for
// 38 letters. A carriage return counts once though it is shown as four characters, so 39 of them
// follow the "1". The ellipsis comes on top of the 40, and a text of exactly 40 has none.
INSTANTIATE_TEST_SUITE_P(
    Texts, FaultQuotes,
    testing::Values(
        QuoteCase{"ShortTextWhole", "abc", "\"abc\""},
        QuoteCase{"FortyCharactersWhole", Repeated("x", 40), "\"" + Repeated("x", 40) + "\""},
        QuoteCase{"FortyOneCut", Repeated("x", 41), "\"" + Repeated("x", 40) + "…\""},
        QuoteCase{"TenThousandCut", Repeated("ab ", 3334), "\"" + Repeated("ab ", 13) + "a…\""},
        QuoteCase{"BlanksKeptAndCounted", "  " + Repeated("y", 50), "\"  " + Repeated("y", 38) + "…\""},
        QuoteCase{"TwoByteCharactersCountOnce", "1" + Repeated("é", 50), "\"1" + Repeated("é", 39) + "…\""},
        QuoteCase{"ThreeByteCharactersCountOnce", Repeated("€", 45), "\"" + Repeated("€", 40) + "…\""},
        QuoteCase{"FourByteCharactersCountOnce", Repeated("\xF0\x9F\x98\x80", 41),
                  "\"" + Repeated("\xF0\x9F\x98\x80", 40) + "…\""},
        QuoteCase{"LineControlsInsideShownAsEscapes", "1\n\r2", "\"1\\x0a\\x0d2\""},
        QuoteCase{"EscapeCountsOnce", "1" + Repeated("\r", 40) + "2", "\"1" + Repeated("\\x0d", 39) + "…\""},
        QuoteCase{"LineSeparatorNamed", "1\xE2\x80\xA8 2", "\"1<U+2028> 2\""},
        QuoteCase{"ParagraphSeparatorNamed", "\xE2\x80\xA9" "5", "\"<U+2029>5\""},
        QuoteCase{"IllFormedBytesShownAsReplacement", "1\xFF\xC3", "\"1\xEF\xBF\xBD\xEF\xBF\xBD\""},
        QuoteCase{"CutBeforeIllFormedByte", Repeated("z", 40) + "\xE2\x82", "\"" + Repeated("z", 40) + "…\""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(QuotedText, EveryMessageQuotingTheTextIsShortened)
{
    // A 1 and 400 zeros make 1e400, a well-formed number beyond the largest double.
    const std::string digits = "1" + Repeated("0", 400);
    ExpectFault([&] { rlc::ParseNumber(digits, "f"); }, FaultKind::Overflow,
                "Overflow nel campo f: \"" + digits.substr(0, 40) + "…\" supera il massimo");
    // The M lies far behind the cut and isn't visible in the quote, but the reason given must
    // still be the prefix: the text is judged whole and shortened just for display.
    ExpectFault([&] { rlc::ParseNumber(digits + "M", "C"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo C: \"" + digits.substr(0, 40) + "…\": il prefisso M è ambiguo.");
    // Sixty characters, of which the first twenty pairs make up the forty that are shown.
    ExpectFault([&] { rlc::ParseNumber(Repeated("0,", 30), "L"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo L: \"" + Repeated("0,", 20) + "…\" contiene una virgola");
}

// One kind of blank, as its UTF-8 bytes, since most of them take two or three.
struct SpaceCase {
    const char* name;
    const char* space;
};

void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.name; }

class SpaceSeparators : public testing::TestWithParam<SpaceCase> {};

TEST_P(SpaceSeparators, AreTrimmedAtBothEnds)
{
    const std::string space = GetParam().space;
    EXPECT_EQ(rlc::ParseNumber(space + "7" + space, "E"), 7.0);
    // Two blanks in a row at each end, so trimming has to repeat and must move by whole
    // characters.
    EXPECT_EQ(rlc::ParseNumber(space + space + "-2.5" + space + space, "E"), -2.5);
    // A text of blanks alone counts as empty, with the message for that, and not as a malformed
    // number.
    ExpectFault([&] { rlc::ParseNumber(space, "E"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo E: il testo è vuoto.");
}

TEST_P(SpaceSeparators, MayStandBeforeThePrefix)
{
    const std::string space = GetParam().space;
    EXPECT_EQ(rlc::ParseNumber("100" + space + "m", "E"), 0.1);
    // A blank may separate number and prefix, but a digit after the prefix makes a resistor code,
    // which must be unbroken. The blank is quoted as it was typed.
    ExpectFault([&] { rlc::ParseNumber("4" + space + "k7", "E"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo E: \"4" + space + "k7\" non è un numero.");
    ExpectFault([&] { rlc::ParseNumber("1" + space + "2", "E"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo E: \"1" + space + "2\" non è un numero.");
}

// The tab and the characters of Unicode's space separator category. The line and paragraph
// separators aren't among them; the quotes above show those by code point.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpaceSeparators,
    testing::Values(SpaceCase{"Space", " "}, SpaceCase{"Tab", "\t"}, SpaceCase{"NoBreakSpace", "\xC2\xA0"},
                    SpaceCase{"OghamSpaceMark", "\xE1\x9A\x80"}, SpaceCase{"EnQuad", "\xE2\x80\x80"},
                    SpaceCase{"EmQuad", "\xE2\x80\x81"}, SpaceCase{"EnSpace", "\xE2\x80\x82"},
                    SpaceCase{"EmSpace", "\xE2\x80\x83"}, SpaceCase{"ThreePerEmSpace", "\xE2\x80\x84"},
                    SpaceCase{"FourPerEmSpace", "\xE2\x80\x85"}, SpaceCase{"SixPerEmSpace", "\xE2\x80\x86"},
                    SpaceCase{"FigureSpace", "\xE2\x80\x87"}, SpaceCase{"PunctuationSpace", "\xE2\x80\x88"},
                    SpaceCase{"ThinSpace", "\xE2\x80\x89"}, SpaceCase{"HairSpace", "\xE2\x80\x8A"},
                    SpaceCase{"NarrowNoBreakSpace", "\xE2\x80\xAF"},
                    SpaceCase{"MediumMathematicalSpace", "\xE2\x81\x9F"},
                    SpaceCase{"IdeographicSpace", "\xE3\x80\x80"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(LineControls, AreTrimmedAtTheEndsButNotBeforeThePrefix)
{
    // Line feed, carriage return, form feed and vertical tab are dropped at the ends, as a pasted
    // text may carry them.
    EXPECT_EQ(rlc::ParseNumber("\r\n\f\v10\n\r", "E"), 10.0);
    // Inside the text a line feed isn't a blank, unlike the tab tested above, which may stand
    // before a prefix. It is quoted as an escape so that the message stays on one line.
    ExpectFault([] { rlc::ParseNumber("100\nm", "E"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo E: \"100\\x0am\" non è un numero.");
}

// A character that can't be seen, as UTF-8 bytes, and the code point by which the message names
// it.
struct InvisibleCase {
    const char* name;
    const char* character;
    const char* codePoint;
};

void PrintTo(const InvisibleCase& c, std::ostream* os) { *os << c.name; }

class InvisibleCharacters : public testing::TestWithParam<InvisibleCase> {};

TEST_P(InvisibleCharacters, AreRefusedAnywhereAndNamed)
{
    const std::string c = GetParam().character;
    // The message never writes the character raw: it would hide, or reorder the quote around it.
    const std::string named = "<" + std::string(GetParam().codePoint) + ">";
    // Tries the character at the start, at the end, between digits, among blanks, alone and after
    // a prefix. Alone it must not pass for an empty text. The first element is spelled as
    // std::pair because bare braces would give the list no type to deduce.
    for (const auto& [text, quoted] :
         {std::pair{c + "10", named + "10"}, {"10" + c, "10" + named}, {"1" + c + "0", "1" + named + "0"},
          {" " + c + " 10", " " + named + " 10"}, {c, named}, {"10k" + c, "10k" + named}}) {
        ExpectFault([&] { rlc::ParseNumber(text, "E"); }, FaultKind::InvalidNumber,
                    "Numero non valido nel campo E: \"" + quoted + "\" contiene un carattere invisibile (" +
                        GetParam().codePoint + "). Cancellare il campo e riscriverlo.");
    }
}

// Samples from several ranges, some of them at both ends, such as U+202A and U+202E or U+FFF9 and
// U+FFFB. The rows from U+13430 on take four bytes in UTF-8, so decoding has to work beyond the
// 16-bit code points too.
INSTANTIATE_TEST_SUITE_P(
    Families, InvisibleCharacters,
    testing::Values(InvisibleCase{"SoftHyphen", "\xC2\xAD", "U+00AD"},
                    InvisibleCase{"ArabicLetterMark", "\xD8\x9C", "U+061C"},
                    InvisibleCase{"MongolianVowelSeparator", "\xE1\xA0\x8E", "U+180E"},
                    InvisibleCase{"ZeroWidthSpace", "\xE2\x80\x8B", "U+200B"},
                    InvisibleCase{"RightToLeftMark", "\xE2\x80\x8F", "U+200F"},
                    InvisibleCase{"LeftToRightEmbedding", "\xE2\x80\xAA", "U+202A"},
                    InvisibleCase{"RightToLeftOverride", "\xE2\x80\xAE", "U+202E"},
                    InvisibleCase{"WordJoiner", "\xE2\x81\xA0", "U+2060"},
                    InvisibleCase{"InvisiblePlus", "\xE2\x81\xA4", "U+2064"},
                    InvisibleCase{"LeftToRightIsolate", "\xE2\x81\xA6", "U+2066"},
                    InvisibleCase{"NominalDigitShapes", "\xE2\x81\xAF", "U+206F"},
                    InvisibleCase{"ByteOrderMark", "\xEF\xBB\xBF", "U+FEFF"},
                    InvisibleCase{"InterlinearAnnotationAnchor", "\xEF\xBF\xB9", "U+FFF9"},
                    InvisibleCase{"InterlinearAnnotationTerminator", "\xEF\xBF\xBB", "U+FFFB"},
                    InvisibleCase{"EgyptianHieroglyphVerticalJoiner", "\xF0\x93\x90\xB0", "U+13430"},
                    InvisibleCase{"ShorthandFormatLetterOverlap", "\xF0\x9B\xB2\xA0", "U+1BCA0"},
                    InvisibleCase{"MusicalSymbolBeginBeam", "\xF0\x9D\x85\xB3", "U+1D173"},
                    InvisibleCase{"LanguageTag", "\xF3\xA0\x80\x81", "U+E0001"},
                    InvisibleCase{"TagSpace", "\xF3\xA0\x80\xA0", "U+E0020"},
                    InvisibleCase{"CancelTag", "\xF3\xA0\x81\xBF", "U+E007F"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(InvisibleCharacters, TheFirstIsNamed)
{
    // The quote names both characters, but the reason mentions just the first in the text. The
    // literals are split so that a following digit isn't read as part of the hexadecimal escape.
    ExpectFault([] { rlc::ParseNumber("\xEF\xBB\xBF" "1\xE2\x80\x8B", "N"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo N: \"<U+FEFF>1<U+200B>\" contiene un carattere invisibile (U+FEFF).");
}

struct ControlCase {
    const char* name;
    // A std::string and not a pointer, because the first row holds a NUL, at which a C string
    // would end.
    std::string character;
    const char* codePoint;
    const char* escaped;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlCharacters : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlCharacters, AreRefusedAnywhereNamedAndNeverQuotedRaw)
{
    const std::string c = GetParam().character;
    const std::string e = GetParam().escaped;
    // The same six positions as for invisible characters. With NUL, this also shows that the
    // text's length is respected: "25" followed by NUL must be refused and not read as 25.
    for (const auto& [text, quoted] : {std::pair{c + "10", e + "10"}, {"25" + c, "25" + e}, {"1" + c + "0", "1" + e + "0"},
                                        {" " + c + " 10", " " + e + " 10"}, {c, e}, {"10k" + c, "10k" + e}}) {
        ExpectFault([&] { rlc::ParseNumber(text, "R"); }, FaultKind::InvalidNumber,
                    "Numero non valido nel campo R: \"" + quoted + "\" contiene un carattere di controllo (" +
                        GetParam().codePoint + "). Cancellare il campo e riscriverlo.");
    }
}

// Samples of the control characters below U+0020, delete, and the range from U+0080 to U+009F. The
// last two rows take two bytes in UTF-8 but show one escape with the code point's value, so
// "\xC2\x85" becomes \x85. Tab and the line controls are left out because they count as blanks at
// the ends.
INSTANTIATE_TEST_SUITE_P(
    C0DelAndC1, ControlCharacters,
    testing::Values(ControlCase{"Null", std::string(1, '\0'), "U+0000", "\\x00"},
                    ControlCase{"StartOfHeading", "\x01", "U+0001", "\\x01"},
                    ControlCase{"Backspace", "\b", "U+0008", "\\x08"},
                    ControlCase{"Escape", "\x1b", "U+001B", "\\x1b"},
                    ControlCase{"UnitSeparator", "\x1f", "U+001F", "\\x1f"},
                    ControlCase{"Delete", "\x7f", "U+007F", "\\x7f"},
                    ControlCase{"NextLine", "\xC2\x85", "U+0085", "\\x85"},
                    ControlCase{"ControlSequenceIntroducer", "\xC2\x9B", "U+009B", "\\x9b"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ControlCharacters, AnEscapeSequenceIsQuotedAsEscapes)
{
    // Written raw to a terminal, this text could clear the screen and change the title. Each of
    // its three control characters is escaped, the printable rest stays readable, and the first
    // one is named as the reason.
    ExpectFault([] { rlc::ParseNumber("\x1b[2J\x1b]0;titolo\x07", "E"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo E: \"\\x1b[2J\\x1b]0;titolo\\x07\" contiene un carattere di controllo "
                "(U+001B). Cancellare il campo e riscriverlo.");
}

// Bytes that aren't valid UTF-8, and the quote with one replacement character for each of them.
struct IllFormedCase {
    const char* name;
    const char* text;
    std::string quoted;
};

void PrintTo(const IllFormedCase& c, std::ostream* os) { *os << c.name; }

class IllFormedUtf8 : public testing::TestWithParam<IllFormedCase> {};

TEST_P(IllFormedUtf8, IsRefusedAndShownAsReplacementCharacters)
{
    // The fault is the ordinary one for a text that is no number. These bytes must not be taken
    // for a blank, an invisible or a control character.
    ExpectFault([] { rlc::ParseNumber(GetParam().text, "R"); }, FaultKind::InvalidNumber,
                "Numero non valido nel campo R: " + GetParam().quoted + " non è un numero.");
}

// Each ill-formed byte reads as U+FFFD in the message.
const std::string kFffd = "\xEF\xBF\xBD";

// An overlong form spells a code point in more bytes than it needs, and UTF-8 forbids it. C0 A0
// would decode to a space, E0 82 A0 to a no-break space and F0 82 80 8B to U+200B, so a lax
// decoder would trim or name them. ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would
// be U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Bytes, IllFormedUtf8,
    testing::Values(IllFormedCase{"StrayByte", "\xFF" "10", "\"" + kFffd + "10\""},
                    IllFormedCase{"LoneContinuation", "10\x80", "\"10" + kFffd + "\""},
                    IllFormedCase{"TruncatedAtTheEnd", "10\xC2", "\"10" + kFffd + "\""},
                    IllFormedCase{"TruncatedZeroWidthSpace", "\xE2\x80" "10", "\"" + kFffd + kFffd + "10\""},
                    IllFormedCase{"OverlongSpaceIsNoBlank", "\xC0\xA0" "1", "\"" + kFffd + kFffd + "1\""},
                    IllFormedCase{"OverlongNoBreakSpaceIsNoBlank", "1\xE0\x82\xA0",
                                  "\"1" + kFffd + kFffd + kFffd + "\""},
                    IllFormedCase{"OverlongZeroWidthSpaceIsNotNamed", "\xF0\x82\x80\x8B" "1",
                                  "\"" + kFffd + kFffd + kFffd + kFffd + "1\""},
                    IllFormedCase{"Surrogate", "\xED\xA0\x80" "1", "\"" + kFffd + kFffd + kFffd + "1\""},
                    IllFormedCase{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80",
                                  "\"" + kFffd + kFffd + kFffd + kFffd + "\""}),
    [](const auto& row) { return std::string(row.param.name); });

// A double and the 32-bit integer it rounds to.
struct RoundCase {
    const char* name;
    double value;
    std::int32_t expected;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class RoundToLongRounds : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundToLongRounds, HalvesGoToEven)
{
    EXPECT_EQ(rlc::RoundToLong(GetParam().value), GetParam().expected);
}

// The two ends of the range aren't alike. -2147483648.5 goes to the even -2147483648, which still
// fits, while 2147483647.5 goes to 2147483648, which doesn't and is tested below as an overflow.
// The row just under 2.5 must go to 2 because it is nearer, not because it is a tie.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundToLongRounds,
    testing::Values(RoundCase{"Half", 0.5, 0}, RoundCase{"OneAndHalf", 1.5, 2}, RoundCase{"TwoAndHalf", 2.5, 2},
                    RoundCase{"ThreeAndHalf", 3.5, 4}, RoundCase{"FourAndHalf", 4.5, 4},
                    RoundCase{"NegativeHalf", -0.5, 0}, RoundCase{"NegativeOneAndHalf", -1.5, -2},
                    RoundCase{"TenAndHalf", 10.5, 10}, RoundCase{"ElevenAndHalf", 11.5, 12},
                    RoundCase{"BelowHalf", 2.4999999999999996, 2}, RoundCase{"Largest", 2147483647.0, 2147483647},
                    RoundCase{"Smallest", -2147483648.0, std::numeric_limits<std::int32_t>::min()},
                    RoundCase{"SmallestHalf", -2147483648.5, std::numeric_limits<std::int32_t>::min()}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RoundToLong, OutsideThe32BitRangeIsAnOverflow)
{
    // NaN compares false with everything, so a check that merely looks for values below the least
    // or above the greatest would let it through to the conversion.
    for (double value : {2147483647.5, 2147483648.0, -2147483649.0, 1e10, std::nan("")}) {
        SCOPED_TRACE(value);
        ExpectFault([value] { rlc::RoundToLong(value); }, FaultKind::Overflow, "Overflow nella conversione a intero");
    }
}

// A value, the pattern to write it in and the exact text expected.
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

// Rounding can carry into the exponent: 9.999 becomes 10.00 and is written 1.00E+01. The exponent
// has at least two digits and takes a third when it needs one. A result that shows as zero has no
// minus, whether it comes from -0.0 or from -0.001 rounded to two decimals.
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
    [](const auto& row) { return std::string(row.param.name); });

// A value, the number of significant digits to keep, and the text expected.
struct PrefixCase {
    const char* name;
    double value;
    int digits;
    const char* expected;
};

void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class FormatWithPrefixWrites : public testing::TestWithParam<PrefixCase> {};

TEST_P(FormatWithPrefixWrites, ATextTheFieldsReadBackAsTheRoundedValue)
{
    const PrefixCase& c = GetParam();
    const std::string text = rlc::FormatWithPrefix(c.value, c.digits);
    EXPECT_EQ(text, c.expected);
    // The text stands for the double nearest to the value rounded to its digits in decimal.
    char rounded[40];
    // "%e" writes one digit before the point, so the precision is one less than the digits wanted.
    // For 25.1234 and 3 digits this gives 2.51e+01, which strtod reads as 25.1.
    std::snprintf(rounded, sizeof rounded, "%.*e", c.digits - 1, c.value);
    // Reading the text back must give exactly that double, so a formatted value can be put into a
    // field and lose nothing beyond its rounding.
    EXPECT_EQ(rlc::ParseNumber(text, "R"), std::strtod(rounded, nullptr)) << text;
}

// The prefix is chosen after rounding: 999.7 to three digits is 1000, hence "1k". The texts use
// "u" and "meg", which ParseNumber accepts, and never a capital M, which it refuses. Below pico
// and above giga an exponent takes over, as in "47e12".
INSTANTIATE_TEST_SUITE_P(
    Values, FormatWithPrefixWrites,
    testing::Values(PrefixCase{"Zero", 0.0, 3, "0"}, PrefixCase{"Whole", 25.0, 3, "25"},
                    PrefixCase{"RoundsToThreeDigits", 25.1234, 3, "25.1"},
                    PrefixCase{"Micro", 4.7e-6, 3, "4.7u"}, PrefixCase{"TenMicro", 1e-5, 3, "10u"},
                    PrefixCase{"Milli", 0.1, 3, "100m"}, PrefixCase{"Kilo", 1500.0, 3, "1.5k"},
                    PrefixCase{"Mega", 2.2e6, 3, "2.2meg"}, PrefixCase{"Giga", 3.3e9, 3, "3.3G"},
                    PrefixCase{"Pico", 4.56e-12, 3, "4.56p"}, PrefixCase{"Nano", 1.234e-9, 3, "1.23n"},
                    PrefixCase{"RoundsUpIntoTheNextPrefix", 999.7, 3, "1k"},
                    PrefixCase{"Negative", -0.0156, 3, "-15.6m"},
                    PrefixCase{"BelowPicoTakesAnExponent", 2.5e-15, 3, "2.5e-15"},
                    PrefixCase{"AboveGigaTakesAnExponent", 4.7e13, 3, "47e12"},
                    PrefixCase{"MoreDigits", 159.15494, 6, "159.155"},
                    PrefixCase{"OneDigit", 26.0, 1, "30"}),
    [](const auto& row) { return std::string(row.param.name); });


// A value, its significant digits and its unit, with the text meant for reading and not for a
// field.
struct SiCase {
    const char* name;
    double value;
    int digits;
    const char* unit;
    const char* expected;
};

void PrintTo(const SiCase& c, std::ostream* os) { *os << c.name; }

class FormatSiWrites : public testing::TestWithParam<SiCase> {};

TEST_P(FormatSiWrites, ThePrefixedText)
{
    EXPECT_EQ(rlc::FormatSi(GetParam().value, GetParam().digits, GetParam().unit), GetParam().expected);
}

// A blank and the unit follow the number, and micro is written with its sign. Beyond the prefixes
// the last one stays in use, as in "4200 GHz" and "0.005 pA", where FormatWithPrefix turns to an
// exponent. Digits are significant ones even above the point: 259 with 2 digits is "260 V". An
// infinity keeps its sign and takes no prefix.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatSiWrites,
    testing::Values(SiCase{"MilliampereReadout", 0.25982, 4, "A", "259.8 mA"},
                    SiCase{"NegativeVolts", -11.4139, 4, "V", "-11.41 V"},
                    SiCase{"TrailingZerosDropped", 0.0125, 4, "s", "12.5 ms"},
                    SiCase{"WholeUnits", 10.0, 4, "V", "10 V"},
                    SiCase{"TimeTick", 0.0157233, 3, "s", "15.7 ms"},
                    SiCase{"Micro", 6.25e-6, 3, "s", "6.25 \u00b5s"},
                    SiCase{"RoundsIntoTheNextPrefix", 0.99996, 4, "A", "1 A"},
                    SiCase{"RoundsIntoKilo", 999.96, 4, "Hz", "1 kHz"},
                    SiCase{"FewDigitsStayFixed", 259.0, 2, "V", "260 V"},
                    SiCase{"Zero", 0.0, 4, "A", "0 A"}, SiCase{"NegativeZero", -0.0, 4, "A", "0 A"},
                    SiCase{"Pico", 3.3e-12, 3, "F", "3.3 pF"}, SiCase{"Giga", 2.5e9, 3, "Hz", "2.5 GHz"},
                    SiCase{"BeyondGiga", 4.2e12, 3, "Hz", "4200 GHz"},
                    SiCase{"BelowPico", 5e-15, 3, "A", "0.005 pA"},
                    SiCase{"Infinite", -std::numeric_limits<double>::infinity(), 4, "A", "-inf A"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(NumberText, SplitSiNamesThePrefix)
{
    // 2.5e-6 is split into 2.5 and the micro prefix, which comes both as its sign and as a word.
    // Four digits are allowed, but trailing zeros are dropped.
    const rlc::SiNumber number = rlc::SplitSi(2.5e-6, 4);
    EXPECT_EQ(number.mantissa, "2.5");
    EXPECT_EQ(number.prefix, "\u00b5");
    EXPECT_EQ(number.prefixName, "micro");
}

TEST(NumberText, IgnoresTheLocaleDecimalSeparator)
{
    // The name is copied because later calls to setlocale may overwrite the storage it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The first locale that can be set stays in force and the rest aren't tried. A failed call
    // changes nothing, so the test can skip without restoring.
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8") &&
        !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Under such a locale strtod would stop at the point and give 0, and printf would write a
    // comma. The checks use EXPECT and not ASSERT, so a failure still reaches the restoring call
    // below.
    EXPECT_EQ(rlc::ParseNumber("0.1"), 0.1);
    EXPECT_EQ(rlc::FormatNumber(0.25, rlc::NumberFormat::Fixed2), "0.25");
    EXPECT_EQ(rlc::FormatNumber(4.0, rlc::NumberFormat::Scientific2), "4.00E+00");
    EXPECT_EQ(rlc::FormatSi(0.25982, 4, "A"), "259.8 mA");
    // The locale belongs to the whole process, so leaving it changed would affect later tests,
    // such as those that build their expected value with snprintf and strtod.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
