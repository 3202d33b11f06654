#pragma once

// Numbers as the user writes and reads them: parsing with SI prefixes, rounding to counts, and the result formats.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rlc {

/// Reads a number written as [sign] digits [. digits] [E exponent] [SI prefix], or as 4k7; `field` names it in faults.
double ParseNumber(std::string_view text, std::string_view field = {});

/// Rounds to the nearest 32-bit integer, halves to even, raising Overflow outside the 32-bit range.
std::int32_t RoundToLong(double value);

/// The ways a result is written: "0.00", "0.00E+00" and "0.0000E+00", and "0.0E+00" for an uncertainty's two digits.
enum class NumberFormat { Fixed2, Scientific2, Scientific4, Scientific1 };

/// Writes `value` in `format`, always with a point.
std::string FormatNumber(double value, NumberFormat format);

/// Writes `value` rounded to `digits` significant digits with the SI prefix ParseNumber reads (4.7u, 1.5k, 2meg).
std::string FormatWithPrefix(double value, int digits);

/// One SI prefix, as the program writes it and as it reads it.
struct SiPrefix {
    int exponent = 0;            // the power of ten it stands for
    std::string_view shown;      // as FormatSi writes it: "µ" (U+00B5), "M", "" for none
    std::string_view name;       // as a sentence spells it out: "micro", "mega"
    std::array<std::string_view, 3> read; // what ParseNumber reads as it, the first the ASCII one FormatWithPrefix writes
};

/// Returns the SI prefixes from p to G by rising exponent, 10^0's empty one among them.
std::span<const SiPrefix> SiPrefixes() noexcept;

/// A number split for an SI prefix: the mantissa's digits, below 1000 in magnitude, and the prefix that scales it.
struct SiNumber {
    std::string mantissa;    // "259.8", "-11.41", "0"
    std::string_view prefix; // "m", "µ" (U+00B5), "" for none
    std::string_view prefixName; // "milli", "micro", "" for none, as a sentence spells the prefix out
};

/// Splits `value` into at most `significantDigits` significant digits (trailing zeros dropped) and a prefix from p to G.
SiNumber SplitSi(double value, int significantDigits);

/// Returns the word a sentence spells the SI prefix `shown` out with ("m" gives "milli", "µ" "micro"), or an empty
/// text for no prefix or one FormatSi never writes.
std::string_view SiPrefixName(std::string_view shown) noexcept;

/// Writes `value` with an SI prefix and its unit, ASCII minus and a point: FormatSi(-11.41, 4, "V") is "-11.41 V".
std::string FormatSi(double value, int significantDigits, std::string_view unit);

namespace detail {

/// Returns `text` in double quotes for a message: at most 40 characters, then "…", ill-formed bytes shown as U+FFFD,
/// control characters but the tab as \x1b-style escapes, and the characters that show nothing or reorder the text
/// around them (zero-width, bidirectional controls, other format characters, line and paragraph separators) named in
/// angle brackets, as <U+202E>.
std::string QuotedText(std::string_view text);

/// Tells whether a message names `c` as <U+202E> rather than writing it: a character that shows nothing or reorders
/// the text around it (zero-width, bidirectional controls, other format characters, line and paragraph separators).
bool NamedInQuotes(char32_t c) noexcept;

/// Returns "U+" and at least four hexadecimal digits, as character tables write a code point.
std::string CodePointName(char32_t value);

/// Rounds like RoundToLong, or returns nothing where the result would not fit 32 bits.
std::optional<std::int32_t> TryRoundToLong(double value) noexcept;

} // namespace detail

} // namespace rlc
