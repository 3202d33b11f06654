#pragma once

// Where a standard library lacks a facility the engine uses (the floating-point <charconv>, std::bit_cast), the same
// result through the C library; the choice is made here, once, by the library's own feature macros. Defining
// RLC_PORTABLE_FALLBACK takes the C library's way everywhere, so that a native test runs the way the page's build takes.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <version>

#if defined(__cpp_lib_bit_cast) && !defined(RLC_PORTABLE_FALLBACK)
#define RLC_STANDARD_BIT_CAST 1
#include <bit>
#endif

#if defined(__cpp_lib_to_chars) && !defined(RLC_PORTABLE_FALLBACK)
#define RLC_STANDARD_CHARCONV 1
#endif

namespace rlc::detail {

/// Returns the bits of `from` as a `To` of the same size, as std::bit_cast does.
template <class To, class From>
To BitCast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(RLC_STANDARD_BIT_CAST)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
#endif
}

namespace portable {

/// Writes the shortest text that reads back as `value`, fixed or scientific as std::to_chars chooses, through printf and strtod.
char* WriteShortest(char* first, char* last, double value) noexcept;

/// Writes `value` with `precision` digits after the point, fixed or scientific, as std::to_chars does, through printf.
char* WriteFormatted(char* first, char* last, double value, std::chars_format notation, int precision) noexcept;

/// Reads a double as std::from_chars does (out of range for an overflow and for a nonzero text that rounds to zero), through strtod.
std::from_chars_result ReadDouble(const char* first, const char* last, double& value) noexcept;

} // namespace portable

/// Writes the shortest text that reads back as `value`, as std::to_chars(first, last, value) does.
inline char* WriteShortest(char* first, char* last, double value) noexcept
{
#if defined(RLC_STANDARD_CHARCONV)
    return std::to_chars(first, last, value).ptr;
#else
    return portable::WriteShortest(first, last, value);
#endif
}

/// Writes `value` in `notation` with `precision` digits after the point, as std::to_chars does.
inline char* WriteFormatted(char* first, char* last, double value, std::chars_format notation, int precision) noexcept
{
#if defined(RLC_STANDARD_CHARCONV)
    return std::to_chars(first, last, value, notation, precision).ptr;
#else
    return portable::WriteFormatted(first, last, value, notation, precision);
#endif
}

/// Writes a 32-bit integer in decimal, as std::to_chars does everywhere.
inline char* WriteShortest(char* first, char* last, std::int32_t value) noexcept
{
    return std::to_chars(first, last, value).ptr;
}

/// Reads a double from [first, last), as std::from_chars does.
inline std::from_chars_result ReadDouble(const char* first, const char* last, double& value) noexcept
{
#if defined(RLC_STANDARD_CHARCONV)
    return std::from_chars(first, last, value);
#else
    return portable::ReadDouble(first, last, value);
#endif
}

/// Returns the bytes of memory a platform with no way of telling lets a run count on, or nothing where the system tells.
std::optional<std::uint64_t> FixedMemoryBudget() noexcept;

} // namespace rlc::detail
