#include "platform/portable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rlc::detail {

namespace {

constexpr int kMaxDigits = 17; // every double reads back from 17 significant digits

// Copies `text` into [first, last) where it fits, as to_chars fails on a short buffer: returns last otherwise.
char* Put(char* first, char* last, const char* text, std::size_t length) noexcept
{
    if (length > static_cast<std::size_t>(last - first))
        return last;
    std::memcpy(first, text, length);
    return first + length;
}

// The significant digits and the decimal exponent of `value`, correctly rounded to `digits` digits.
struct Decimal {
    char digits[kMaxDigits + 1] = {};
    int count = 0;
    int exponent = 0; // of the first digit
};

Decimal Rounded(double value, int digits) noexcept
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    Decimal d;
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits[d.count++] = *p;
    d.exponent = std::atoi(p + 1);
    return d;
}

double ValueOf(const Decimal& d, bool negative) noexcept
{
    char text[48];
    std::snprintf(text, sizeof text, "%s0.%.*se%d", negative ? "-" : "", d.count, d.digits, d.exponent + 1);
    return std::strtod(text, nullptr);
}

// Steps the last digit by ±1, carrying; false where the digits would change in number.
bool StepLast(Decimal& d, int step) noexcept
{
    int k = d.count - 1;
    while (k >= 0) {
        const int digit = d.digits[k] - '0' + step;
        if (digit >= 0 && digit <= 9) {
            d.digits[k] = static_cast<char>('0' + digit);
            return !(k == 0 && digit == 0);
        }
        d.digits[k] = step > 0 ? '0' : '9';
        --k;
    }
    return false;
}

// The fewest digits that read back as |value|, the nearest to it among those.
Decimal Shortest(double value, bool negative) noexcept
{
    for (int n = 1; n < kMaxDigits; ++n) {
        Decimal d = Rounded(value, n);
        if (ValueOf(d, negative) == value)
            return d;
        // Next to a power of two the rounded digits may miss where a neighbour reads back.
        for (const int step : {-1, 1}) {
            Decimal neighbour = d;
            if (StepLast(neighbour, step) && ValueOf(neighbour, negative) == value)
                return neighbour;
        }
    }
    return Rounded(value, kMaxDigits);
}

} // namespace

namespace portable {

char* WriteShortest(char* first, char* last, double value) noexcept
{
    if (std::isnan(value))
        return Put(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
    if (std::isinf(value))
        return Put(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
    const bool negative = std::signbit(value);
    if (value == 0.0)
        return Put(first, last, negative ? "-0" : "0", negative ? 2 : 1);
    Decimal d = Shortest(value, negative);
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    const std::string sign = negative ? "-" : "";
    const std::string digits(d.digits, static_cast<std::size_t>(d.count));
    // Scientific: d[.ddd]e±XX, with at least two exponent digits.
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    const std::string scientific =
        sign + digits.substr(0, 1) + (d.count > 1 ? "." + digits.substr(1) : std::string()) + exponent;
    // Fixed: the same digits with the point where the exponent puts it.
    std::string fixed;
    if (d.exponent < 0)
        fixed = sign + "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + digits;
    else if (d.exponent + 1 >= d.count) {
        // A whole number is written with its exact digits, as long as the shortest digits padded with zeros.
        char whole[320];
        std::snprintf(whole, sizeof whole, "%.0f", value);
        fixed = whole;
    }
    else
        fixed = sign + digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
                digits.substr(static_cast<std::size_t>(d.exponent + 1));
    // As to_chars: the shorter, fixed where they are as long.
    const std::string& text = scientific.size() < fixed.size() ? scientific : fixed;
    return Put(first, last, text.data(), text.size());
}

char* WriteFormatted(char* first, char* last, double value, std::chars_format notation, int precision) noexcept
{
    if (std::isnan(value) || std::isinf(value))
        return WriteShortest(first, last, value);
    // The standard's general notation with a precision is printf's %g, as its fixed and scientific are %f and %e.
    const char* format = notation == std::chars_format::fixed     ? "%.*f"
                         : notation == std::chars_format::general ? "%.*g"
                                                                  : "%.*e";
    const int length = std::snprintf(nullptr, 0, format, precision, value);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    return Put(first, last, text.data(), static_cast<std::size_t>(length));
}

std::from_chars_result ReadDouble(const char* first, const char* last, double& value) noexcept
{
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double r = std::strtod(text.c_str(), &end);
    const auto used = static_cast<std::ptrdiff_t>(end - text.c_str());
    if (used == 0)
        return {first, std::errc::invalid_argument};
    const std::string_view mantissa = std::string_view(text).substr(0, std::string_view(text).find_first_of("eE"));
    const bool nonzero = mantissa.find_first_of("123456789") != std::string_view::npos;
    if (std::isinf(r) || (r == 0.0 && nonzero))
        return {first + used, std::errc::result_out_of_range};
    value = r;
    return {first + used, std::errc()};
}

} // namespace portable

std::optional<std::uint64_t> FixedMemoryBudget() noexcept
{
#if defined(__EMSCRIPTEN__)
    // WebAssembly's 32-bit memory, capped by the build at 2 GiB, of which the page and the engine keep a share.
    return std::uint64_t{1536} << 20;
#else
    return std::nullopt;
#endif
}

} // namespace rlc::detail
