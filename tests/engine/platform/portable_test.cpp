/*
 * Holds the engine's number conversions to the exact bytes, bits and error codes of std::to_chars,
 * std::from_chars and std::bit_cast. One large table of doubles feeds the tests: each value goes
 * through both ways and the results are compared. The portable functions are called by their
 * namespace, and a further test calls the unqualified entry points, whose route depends on how the
 * build is configured.
 */
#include "platform/portable.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Built twice: as it is, where the engine's entry points take the standard library's way, and with
// RLC_PORTABLE_FALLBACK, where they take the C library's way as the page's build does.
#if defined(RLC_PORTABLE_FALLBACK) && (defined(RLC_STANDARD_BIT_CAST) || defined(RLC_STANDARD_CHARCONV))
#error "with RLC_PORTABLE_FALLBACK the engine takes the C library's way"
#endif

namespace rlc::detail {
namespace {

// Doubles from every part of the range: random bit patterns, random decimals of few digits, and the edges.
std::vector<double> Table()
{
    // The hand-picked values sit where conversions tend to differ: signed zeros, the smallest
    // subnormal, both sides of the smallest normal number, the largest finite value, and 0.125 and
    // 0.375, which are exact ties when rounded to two decimals.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 1e-5, 100000.0, 123456789012345680.0, 1e21, 1e22, 5e-324,
                                  2.2250738585072014e-308, 2.2250738585072009e-308, std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(), 0.125, 0.375, 2.5, 1e23, 9007199254740993.0,
                                  std::ldexp(1.0, 54), std::ldexp(1.0, -1000), 0.005, 0.015, 0.025, 1.005, 2.675};
    // The fixed seed makes the engine produce the same sequence in each run, so a failing value
    // comes back.
    std::mt19937_64 random(20240601);
    for (int k = 0; k < 200000; ++k) {
        // A pattern with all exponent bits set is an infinity or NaN and is left out.
        const double x = std::bit_cast<double>(random());
        if (std::isfinite(x))
            values.push_back(x);
    }
    std::uniform_int_distribution<int> digits(1, 17), exponent(-30, 30);
    std::uniform_int_distribution<std::int64_t> mantissa(1, 99999999999999999);
    for (int k = 0; k < 100000; ++k) {
        // The remainder limits the number of digits: a mantissa of 12345678 with 3 digits and
        // exponent -5 gives "678e-5". The largest divisor, 10^17, still fits 64 bits.
        const std::string text = std::to_string(mantissa(random) % static_cast<std::int64_t>(std::pow(10, digits(random)))) +
                                 "e" + std::to_string(exponent(random));
        values.push_back(std::strtod(text.c_str(), nullptr));
    }
    // Powers of two, where the gap below is half the gap above.
    for (int e = -1074; e <= 1023; ++e)
        values.push_back(std::ldexp(1.0, e));
    return values;
}

// The text ends at the returned pointer, with no reliance on a terminator. A shortest double takes
// at most 24 characters, as in -2.2250738585072014e-308, so 64 leave room.
std::string Shortest(double value, bool portableWay)
{
    std::array<char, 64> buffer{};
    char* end = portableWay ? portable::WriteShortest(buffer.data(), buffer.data() + buffer.size(), value)
                            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string(buffer.data(), end);
}

std::string Formatted(double value, std::chars_format notation, int precision, bool portableWay)
{
    // Fixed notation sets the size: the largest double with two decimals needs a sign, 309 digits,
    // a point and 2 more digits, 313 characters.
    std::array<char, 400> buffer{};
    char* end = portableWay
                    ? portable::WriteFormatted(buffer.data(), buffer.data() + buffer.size(), value, notation, precision)
                    : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, notation, precision).ptr;
    return std::string(buffer.data(), end);
}

TEST(PortableCharconv, ShortestTextIsToCharsByteForByte)
{
    for (const double value : Table())
        ASSERT_EQ(Shortest(value, true), Shortest(value, false)) << std::hexfloat << value;
}

TEST(PortableCharconv, ResultFormatsAreToCharsByteForByte)
{
    for (const double value : Table()) {
        ASSERT_EQ(Formatted(value, std::chars_format::scientific, 2, true),
                  Formatted(value, std::chars_format::scientific, 2, false)) << std::hexfloat << value;
        ASSERT_EQ(Formatted(value, std::chars_format::scientific, 4, true),
                  Formatted(value, std::chars_format::scientific, 4, false)) << std::hexfloat << value;
        ASSERT_EQ(Formatted(value, std::chars_format::fixed, 2, true), Formatted(value, std::chars_format::fixed, 2, false))
            << std::hexfloat << value;
    }
}

TEST(PortableCharconv, ReadingIsFromCharsWithItsRangeErrors)
{
    // The smallest subnormal is about 4.94e-324, and half of it is the border between rounding up
    // to it and falling to zero. The text ending in 2328e-324 lies just above that half and reads
    // as a number; the one ending in 2327e-324 lies just below and is a range error. 0.0e-99999 is
    // a true zero and no error, however small its exponent.
    std::vector<std::string> texts = {"0.0e0", "1.0e-310", "4.9e-324", "2.0e-324", "1.0e-400", "-1.0e-400",
                                      "1.7976931348623157e308", "1.8e308", "-1.8e308", "2.4703282292062328e-324",
                                      "2.4703282292062327e-324", "0.0e-99999", "-0.0e0", "10.0e0", "1.0e-5"};
    for (const double value : Table())
        texts.push_back(Shortest(value, false));
    for (const std::string& text : texts) {
        // std::from_chars leaves its output untouched on a range error, so both start at -1.0 and
        // the comparison of bits also checks that the portable reader leaves its own alone.
        double mine = -1.0, standard = -1.0;
        const auto a = portable::ReadDouble(text.data(), text.data() + text.size(), mine);
        const auto b = std::from_chars(text.data(), text.data() + text.size(), standard);
        ASSERT_EQ(a.ec, b.ec) << text;
        ASSERT_EQ(a.ptr, b.ptr) << text;
        // Compared as bits because -0.0 == 0.0 would hide a lost sign.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(mine), std::bit_cast<std::uint64_t>(standard)) << text;
    }
}

TEST(PortableCharconv, EntryPointsAreTheStandardLibrarysByteForByte)
{
    for (const double value : Table()) {
        std::array<char, 400> mine{}, standard{};
        const auto text = [](const std::array<char, 400>& buffer, const char* end) {
            return std::string(buffer.data(), end);
        };
        // Unqualified, so this is the engine's entry point and not the function in the portable
        // namespace.
        ASSERT_EQ(text(mine, WriteShortest(mine.data(), mine.data() + mine.size(), value)),
                  text(standard, std::to_chars(standard.data(), standard.data() + standard.size(), value).ptr))
            << std::hexfloat << value;
        for (const auto& [notation, precision] :
             {std::pair{std::chars_format::scientific, 4}, std::pair{std::chars_format::fixed, 2},
              std::pair{std::chars_format::general, 1}, std::pair{std::chars_format::general, 3},
              std::pair{std::chars_format::general, 17}})
            ASSERT_EQ(text(mine, WriteFormatted(mine.data(), mine.data() + mine.size(), value, notation, precision)),
                      text(standard, std::to_chars(standard.data(), standard.data() + standard.size(), value, notation,
                                                   precision).ptr))
                << std::hexfloat << value;
        const std::string written = Shortest(value, false);
        double read = -1.0, expected = -1.0;
        const auto a = ReadDouble(written.data(), written.data() + written.size(), read);
        const auto b = std::from_chars(written.data(), written.data() + written.size(), expected);
        ASSERT_EQ(a.ec, b.ec) << written;
        ASSERT_EQ(a.ptr, b.ptr) << written;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected)) << written;
    }
    std::array<char, 16> digits{};
    // The lowest 32-bit integer has no positive counterpart, so a writer that simply negates it
    // would overflow. It is written as a difference because 2147483648 does not fit a 32-bit int
    // literal.
    const char* end = WriteShortest(digits.data(), digits.data() + digits.size(), std::int32_t{-2147483647 - 1});
    EXPECT_EQ(std::string(digits.data(), static_cast<std::size_t>(end - digits.data())), "-2147483648");
}

TEST(PortableCharconv, BitCastKeepsEveryBit)
{
    // Both sides are compared as integers, since a NaN is unequal even to itself.
    for (const double value : {0.0, -0.0, 1.5, std::numeric_limits<double>::quiet_NaN(), 5e-324})
        EXPECT_EQ(BitCast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(value));
    // This pattern is a signalling NaN. A copy through some floating-point registers would set its
    // quiet bit, so the lowest bit alone has to come back unchanged with the exponent.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(BitCast<double>(std::uint64_t{0x7FF0000000000001})), 0x7FF0000000000001U);
}

// An empty budget leaves the amount of memory to be asked of the system.
TEST(PortableCharconv, NativeBuildTellsTheSystemMemory) { EXPECT_FALSE(FixedMemoryBudget().has_value()); }

} // namespace
} // namespace rlc::detail
