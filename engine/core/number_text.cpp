#include "core/number_text.h"

#include "core/checked_math.h"
#include "core/fault.h"
#include "core/utf8.h"
#include "platform/portable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace rlc {

namespace {

// Every SI prefix the program reads or writes, from p to G; the first spelling read is the one FormatWithPrefix writes.
constexpr std::array<SiPrefix, 8> kSiPrefixes = {{
    {.exponent = -12, .shown = "p", .name = "pico", .read = {"p"}},
    {.exponent = -9, .shown = "n", .name = "nano", .read = {"n"}},
    {.exponent = -6, .shown = "\u00b5", .name = "micro", .read = {"u", "\u00b5", "\u03bc"}},
    {.exponent = -3, .shown = "m", .name = "milli", .read = {"m"}},
    {.exponent = 0, .shown = "", .name = "", .read = {}},
    {.exponent = 3, .shown = "k", .name = "kilo", .read = {"k", "K"}},
    {.exponent = 6, .shown = "M", .name = "mega", .read = {"meg"}},
    {.exponent = 9, .shown = "G", .name = "giga", .read = {"G"}},
}};
constexpr std::size_t kNoPrefix = 4;

constexpr std::int64_t kExponentCap = 1'000'000'000; // far past any double, yet safe to add to

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t kQuotedCharacters = 40; // a message quoting more would not fit its box
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD, shown for bytes that are not UTF-8

// The space separators of Unicode (Zs) and the tab, in UTF-8: blanks around a number and before its prefix.
constexpr std::array<std::string_view, 18> kSpaces{
    " ",            "\t",           "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
    "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
constexpr std::string_view kLineControls = "\r\n\f\v"; // trimmed at the ends only

std::size_t LeadingSpace(std::string_view s)
{
    for (std::string_view space : kSpaces)
        if (s.starts_with(space))
            return space.size();
    return 0;
}

std::size_t TrailingSpace(std::string_view s)
{
    for (std::string_view space : kSpaces)
        if (s.ends_with(space))
            return space.size();
    return 0;
}

std::string_view TrimBlanks(std::string_view s)
{
    for (;;) {
        if (!s.empty() && kLineControls.find(s.front()) != std::string_view::npos)
            s.remove_prefix(1);
        else if (const std::size_t n = LeadingSpace(s))
            s.remove_prefix(n);
        else if (!s.empty() && kLineControls.find(s.back()) != std::string_view::npos)
            s.remove_suffix(1);
        else if (const std::size_t trailing = TrailingSpace(s))
            s.remove_suffix(trailing);
        else
            return s;
    }
}

// The format characters (Unicode Cf) that show nothing, so a text holding one looks like another.
struct CodeRange {
    char32_t first, last;
};
constexpr std::array<CodeRange, 14> kInvisible{{{0x00AD, 0x00AD},
                                                {0x061C, 0x061C},
                                                {0x180E, 0x180E},
                                                {0x200B, 0x200F},
                                                {0x202A, 0x202E},
                                                {0x2060, 0x2064},
                                                {0x2066, 0x206F},
                                                {0xFEFF, 0xFEFF},
                                                {0xFFF9, 0xFFFB},
                                                {0x13430, 0x1343F},
                                                {0x1BCA0, 0x1BCA3},
                                                {0x1D173, 0x1D17A},
                                                {0xE0001, 0xE0001},
                                                {0xE0020, 0xE007F}}};

// The control characters of C0, DEL and C1, but for the tab and the line controls a number may be framed by.
bool IsControl(char32_t c)
{
    return (c < 0x20 && c != U'\t' && kLineControls.find(static_cast<char>(c)) == std::string_view::npos) ||
           (c >= 0x7F && c <= 0x9F);
}

bool IsInvisible(char32_t c)
{
    return std::any_of(kInvisible.begin(), kInvisible.end(),
                       [c](const CodeRange& range) { return c >= range.first && c <= range.last; });
}

// The first character that shows nothing, or shows as something else: an invisible one or a control character.
std::optional<char32_t> FirstHidden(std::string_view s)
{
    while (!s.empty()) {
        const CodePoint c = DecodeUtf8(s);
        if (c.wellFormed && (IsInvisible(c.value) || IsControl(c.value)))
            return c.value;
        s.remove_prefix(c.length);
    }
    return std::nullopt;
}

} // namespace

std::string detail::CodePointName(char32_t value)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[value % 16]);
        value /= 16;
    } while (value != 0);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return "U+" + digits;
}

bool detail::NamedInQuotes(char32_t c) noexcept { return IsInvisible(c) || c == 0x2028 || c == 0x2029; }

namespace {

using detail::CodePointName;

// \x and two hexadecimal digits, as a terminal-safe stand-in for a control character.
std::string HexEscape(char32_t value)
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    return {'\\', 'x', kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

std::string Subject(std::string_view field, std::string_view text)
{
    std::string s = field.empty() ? std::string() : "nel campo " + std::string(field);
    if (TrimBlanks(text).empty())
        return s + ": il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.";
    return s + ": " + detail::QuotedText(text);
}

[[noreturn]] void RaiseInvalid(std::string_view field, std::string_view text)
{
    std::string where = Subject(field, text);
    if (TrimBlanks(text).empty())
        throw Fault(FaultKind::InvalidNumber, where);
    if (text.find(',') != std::string_view::npos)
        where += " contiene una virgola: usare il punto come separatore decimale (per esempio 0.1, non 0,1).";
    else
        where += " non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o 4k7.";
    throw Fault(FaultKind::InvalidNumber, where);
}

// Matches an SI prefix at the start of `s`: its length in bytes and its power of ten.
struct Prefix {
    std::size_t length = 0;
    int exponent = 0;
};

// Whether `s` starts with `spelling`, a spelling of more than one byte in any case of its ASCII letters (meg, MEG).
bool StartsWithSpelling(std::string_view s, std::string_view spelling)
{
    if (s.size() < spelling.size())
        return false;
    if (spelling.size() == 1)
        return s[0] == spelling[0];
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(spelling.begin(), spelling.end(), s.begin(), [&](char a, char b) { return fold(a) == fold(b); });
}

std::optional<Prefix> MatchPrefix(std::string_view s, std::string_view field, std::string_view text)
{
    if (s.empty())
        return std::nullopt;
    std::optional<Prefix> longest;
    for (const SiPrefix& prefix : kSiPrefixes)
        for (const std::string_view spelling : prefix.read)
            if (!spelling.empty() && (!longest || spelling.size() > longest->length) && StartsWithSpelling(s, spelling))
                longest = Prefix{spelling.size(), prefix.exponent};
    if (longest)
        return longest;
    if (s[0] == 'M')
        throw Fault(FaultKind::InvalidNumber,
                    Subject(field, text) + ": il prefisso M è ambiguo. Scrivere m per milli (1e-3) o meg per mega (1e6).");
    return std::nullopt;
}

std::string_view TakeDigits(std::string_view& s)
{
    std::size_t n = 0;
    while (n < s.size() && IsDigit(s[n]))
        ++n;
    std::string_view digits = s.substr(0, n);
    s.remove_prefix(n);
    return digits;
}

// Decimal exponent of the leading significant digit, used to tell overflow from underflow.
std::int64_t LeadingMagnitude(std::string_view whole, std::string_view fraction, std::int64_t exponent)
{
    std::size_t first = whole.find_first_not_of('0');
    if (first != std::string_view::npos)
        return static_cast<std::int64_t>(whole.size() - first) - 1 + exponent;
    first = fraction.find_first_not_of('0');
    return -static_cast<std::int64_t>(first) - 1 + exponent;
}

void RefuseInvisible(std::string_view text, std::string_view field)
{
    if (const std::optional<char32_t> hidden = FirstHidden(text))
        throw Fault(FaultKind::InvalidNumber, Subject(field, text) +
                                                  (IsControl(*hidden) ? " contiene un carattere di controllo ("
                                                                      : " contiene un carattere invisibile (") +
                                                  CodePointName(*hidden) + "). Cancellare il campo e riscriverlo.");
}

// A number text taken apart: [sign] whole [. fraction] [E exponent], an SI prefix added to the exponent.
struct NumberParts {
    bool negative = false;
    std::string_view whole, fraction;
    bool hasPoint = false;
    bool hasExponent = false;
    std::int64_t exponent = 0;
};

NumberParts TakeSignificand(std::string_view& s)
{
    NumberParts number;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        number.negative = s[0] == '-';
        s.remove_prefix(1);
    }
    number.whole = TakeDigits(s);
    if (!s.empty() && s[0] == '.') {
        number.hasPoint = true;
        s.remove_prefix(1);
        number.fraction = TakeDigits(s);
    }
    return number;
}

// Takes E [sign] digits where `s` starts with an E; false for an E without digits.
bool TakeExponent(std::string_view& s, NumberParts& number)
{
    if (s.empty() || (s[0] != 'e' && s[0] != 'E'))
        return true;
    std::string_view rest = s.substr(1);
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    const std::string_view digits = TakeDigits(rest);
    if (digits.empty())
        return false;
    for (char c : digits)
        number.exponent = std::min(kExponentCap, number.exponent * 10 + (c - '0'));
    if (negative)
        number.exponent = -number.exponent;
    number.hasExponent = true;
    s = rest;
    return true;
}

// Takes blanks and an SI prefix where they follow, and the digits after it in the form 4k7; false where that form is
// broken.
bool TakePrefix(std::string_view& s, NumberParts& number, std::string_view field, std::string_view text)
{
    std::size_t blanks = 0;
    while (const std::size_t n = LeadingSpace(s.substr(blanks)))
        blanks += n;
    const std::optional<Prefix> prefix = MatchPrefix(s.substr(blanks), field, text);
    if (!prefix)
        return true;
    s.remove_prefix(blanks + prefix->length);
    number.exponent += prefix->exponent;
    // The resistor-code form writes the prefix where the point would be: 4k7.
    if (!s.empty() && IsDigit(s[0])) {
        if (blanks != 0 || number.hasPoint || number.hasExponent || number.whole.empty())
            return false;
        number.fraction = TakeDigits(s);
    }
    return true;
}

double ValueOf(const NumberParts& number, std::string_view field, std::string_view text)
{
    std::string canonical;
    canonical.reserve(number.whole.size() + number.fraction.size() + 16);
    if (number.negative)
        canonical.push_back('-');
    canonical.append(number.whole.empty() ? std::string_view("0") : number.whole);
    canonical.push_back('.');
    canonical.append(number.fraction.empty() ? std::string_view("0") : number.fraction);
    canonical.push_back('e');
    canonical.append(std::to_string(number.exponent));

    double value = 0.0;
    const auto [end, ec] = detail::ReadDouble(canonical.data(), canonical.data() + canonical.size(), value);
    if (ec == std::errc::result_out_of_range) {
        if (LeadingMagnitude(number.whole, number.fraction, number.exponent) > 0)
            throw Fault(FaultKind::Overflow,
                        Subject(field, text) + " supera il massimo numero rappresentabile (circa 1.8E+308).");
        return number.negative ? -0.0 : 0.0; // underflow is not a fault
    }
    if (ec != std::errc() || end != canonical.data() + canonical.size())
        RaiseInvalid(field, text);
    return value;
}

} // namespace

double ParseNumber(std::string_view text, std::string_view field)
{
    RefuseInvisible(text, field);
    std::string_view s = TrimBlanks(text);
    NumberParts number = TakeSignificand(s);
    if (number.whole.empty() && number.fraction.empty())
        RaiseInvalid(field, text);
    if (!TakeExponent(s, number) || !TakePrefix(s, number, field, text) || !s.empty())
        RaiseInvalid(field, text);
    return ValueOf(number, field, text);
}

namespace detail {

std::string QuotedText(std::string_view text)
{
    std::string quoted = "\"";
    std::size_t characters = 0;
    while (!text.empty()) {
        if (characters == kQuotedCharacters) {
            quoted += "…";
            break;
        }
        const CodePoint c = DecodeUtf8(text);
        if (c.wellFormed && c.value != U'\t' && (c.value < 0x20 || (c.value >= 0x7F && c.value <= 0x9F)))
            quoted += HexEscape(c.value); // raw, it would move the cursor or start an escape sequence
        else if (c.wellFormed && NamedInQuotes(c.value))
            quoted += "<" + CodePointName(c.value) + ">"; // raw, it would hide, reorder or break the text around it
        else
            quoted += c.wellFormed ? text.substr(0, c.length) : kReplacement;
        text.remove_prefix(c.length);
        ++characters;
    }
    return quoted + "\"";
}

std::optional<std::int32_t> TryRoundToLong(double value) noexcept
{
    const double r = std::nearbyint(value); // the default rounding mode sends halves to even
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::string ShortText(double value)
{
    std::array<char, 32> buffer{};
    return std::string(buffer.data(), WriteShortest(buffer.data(), buffer.data() + buffer.size(), value));
}

} // namespace detail

std::int32_t RoundToLong(double value)
{
    if (auto r = detail::TryRoundToLong(value))
        return *r;
    throw Fault(FaultKind::Overflow, "nella conversione a intero: " + detail::ShortText(value) +
                                         " è fuori dall'intervallo da -2147483648 a 2147483647.");
}

std::string FormatNumber(double value, NumberFormat format)
{
    const std::chars_format notation =
        format == NumberFormat::Fixed2 ? std::chars_format::fixed : std::chars_format::scientific;
    const int precision = format == NumberFormat::Scientific4 ? 4 : format == NumberFormat::Scientific1 ? 1 : 2;

    std::array<char, 400> buffer{}; // fixed notation of the largest double needs 309 digits
    std::string text(buffer.data(), detail::WriteFormatted(buffer.data(), buffer.data() + buffer.size(), value, notation, precision));
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    // A value shown as zero reads as zero, whatever its sign.
    if (text.starts_with('-') && text.substr(0, text.find('E')).find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string FormatWithPrefix(double value, int digits)
{
    if (value == 0.0 || !std::isfinite(value))
        return value == 0.0 ? "0" : FormatNumber(value, NumberFormat::Scientific2);
    digits = std::clamp(digits, 1, 17);
    // Rounded once, in decimal, so that the text stands for the nearest value of `digits` digits.
    std::array<char, 40> buffer{};
    const char* end = detail::WriteFormatted(buffer.data(), buffer.data() + buffer.size(), std::abs(value),
                                             std::chars_format::scientific, digits - 1);
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = scientific.find('e');
    std::string mantissa;
    for (const char c : scientific.substr(0, e))
        if (c != '.')
            mantissa += c;
    int exponent = 0;
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), scientific.data() + scientific.size(),
                    exponent);

    const int group = exponent >= 0 ? exponent / 3 * 3 : -((2 - exponent) / 3 * 3);
    constexpr int kFirstGroup = kSiPrefixes.front().exponent;
    const int prefixIndex = (group - kFirstGroup) / 3;
    const bool prefixed = group >= kFirstGroup && prefixIndex < static_cast<int>(kSiPrefixes.size());

    const auto whole = static_cast<std::size_t>(exponent - group + 1); // 1 to 3 digits before the point
    mantissa.resize(std::max(mantissa.size(), whole), '0');
    std::string text = value < 0.0 ? "-" : "";
    text += mantissa.substr(0, whole);
    std::string fraction = mantissa.substr(whole);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += "." + fraction;
    if (prefixed)
        text += kSiPrefixes[static_cast<std::size_t>(prefixIndex)].read.front();
    else
        text += "e" + std::to_string(group);
    return text;
}

namespace {

// `value` with `digits` significant digits in fixed notation, trailing zeros and a bare point dropped.
std::string SignificantDigits(double value, int digits)
{
    const int decade = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = digits - 1 - decade;
    // Digits left of the point beyond the significant ones are rounded to zeros.
    if (decimals < 0) {
        const double unit = std::pow(10.0, -decimals);
        value = std::round(value / unit) * unit;
    }
    std::array<char, 400> buffer{}; // fixed notation of the largest double needs 309 digits
    const char* end = detail::WriteFormatted(buffer.data(), buffer.data() + buffer.size(), value,
                                             std::chars_format::fixed, std::max(decimals, 0));
    std::string text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace

SiNumber SplitSi(double value, int significantDigits)
{
    const int digits = std::max(significantDigits, 1);
    if (value == 0.0)
        return {"0", kSiPrefixes[kNoPrefix].shown, kSiPrefixes[kNoPrefix].name};
    if (!std::isfinite(value))
        return {std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf", kSiPrefixes[kNoPrefix].shown,
                kSiPrefixes[kNoPrefix].name};
    const int decade = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    std::size_t k = 0;
    while (k + 1 < kSiPrefixes.size() && kSiPrefixes[k + 1].exponent <= decade)
        ++k;
    for (;; ++k) {
        const double scaled = value / std::pow(10.0, kSiPrefixes[k].exponent);
        std::string mantissa = SignificantDigits(scaled, digits);
        // 999.96 rounds to 1000, which the next prefix writes as 1.
        double shown = 0.0;
        detail::ReadDouble(mantissa.data(), mantissa.data() + mantissa.size(), shown);
        if (std::fabs(shown) < 1000.0 || k + 1 == kSiPrefixes.size())
            return {std::move(mantissa), kSiPrefixes[k].shown, kSiPrefixes[k].name};
    }
}

std::span<const SiPrefix> SiPrefixes() noexcept { return kSiPrefixes; }

std::string_view SiPrefixName(std::string_view shown) noexcept
{
    for (const SiPrefix& prefix : kSiPrefixes)
        if (prefix.shown == shown)
            return prefix.name;
    return {};
}

std::string FormatSi(double value, int significantDigits, std::string_view unit)
{
    const SiNumber number = SplitSi(value, significantDigits);
    std::string text = number.mantissa;
    text += ' ';
    text += number.prefix;
    text += unit;
    return text;
}

} // namespace rlc
