#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rlc {

/// Reads a number written as [sign] digits [. digits] [E exponent] [SI prefix], or as 4k7; `field` names it in faults.
double ParseNumber(std::string_view text, std::string_view field = {});

/// Rounds to the nearest 32-bit integer, halves to even, raising Overflow outside the 32-bit range.
std::int32_t RoundToLong(double value);

/// Writes `value` with the pattern "0.00E+00", "0.0000E+00" or "0.00", always with a point.
std::string FormatNumber(double value, std::string_view pattern);

namespace detail {

/// Returns `text` in double quotes for a message: at most 40 characters, then "…", ill-formed bytes shown as U+FFFD.
std::string QuotedText(std::string_view text);

/// Rounds like RoundToLong, or returns nothing where the result would not fit 32 bits.
std::optional<std::int32_t> TryRoundToLong(double value) noexcept;

} // namespace detail

} // namespace rlc
