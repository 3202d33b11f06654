/*
 * Writes a value with an SI prefix, either as a symbol for display or as a word for speech. Both
 * forms share SiParts, so they agree on the mantissa and the prefix.
 */
#include "si_text.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace rlc {

namespace {

struct Prefix {
    int exponent;
    const char* shown;
    const char* spoken;
};

// The index of the entry with exponent 0; it has to follow if entries are added before that one.
constexpr std::size_t kNoPrefix = 4;
// Exponents must ascend, since SiParts climbs the table.
constexpr std::array<Prefix, 8> kPrefixes = {{{-12, "p", "pico"},
                                              {-9, "n", "nano"},
                                              {-6, "µ", "micro"},
                                              {-3, "m", "milli"},
                                              {0, "", ""},
                                              {3, "k", "kilo"},
                                              {6, "M", "mega"},
                                              {9, "G", "giga"}}};

// The mantissa's text and the prefix it takes.
std::pair<QString, const Prefix*> SiParts(double value, int digits)
{
    // Keeps zero and non-finite values away from the logarithm, and writes negative zero as plain
    // 0.
    if (value == 0.0 || !std::isfinite(value))
        return {QString::number(value == 0.0 ? 0.0 : value, 'g', digits), &kPrefixes[kNoPrefix]};
    const int decade = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    std::size_t k = 0;
    // Takes the largest exponent not above the decade: 4700 has decade 3 and becomes 4.7 k. Below
    // the table the first entry stays, so 1e-15 is 0.001 p.
    while (k + 1 < kPrefixes.size() && kPrefixes[k + 1].exponent <= decade)
        ++k;
    for (;; ++k) {
        const QString mantissa = QString::number(value / std::pow(10.0, kPrefixes[k].exponent), 'g', digits);
        // 999.96 rounds to 1000, which the next prefix writes as 1.
        if (std::fabs(mantissa.toDouble()) < 1000.0 || k + 1 == kPrefixes.size())
            return {mantissa, &kPrefixes[k]};
    }
}

} // namespace

QString SiText(double value, const QString& unit, int digits)
{
    const auto [mantissa, prefix] = SiParts(value, digits);
    return mantissa + QLatin1Char(' ') + QString::fromUtf8(prefix->shown) + unit;
}

QString SpokenSiText(double value, const QString& unitWord, int digits)
{
    const auto [mantissa, prefix] = SiParts(value, digits);
    return mantissa + QLatin1Char(' ') + QString::fromUtf8(prefix->spoken) + unitWord;
}

QString SpokenPrefix(const QString& shown)
{
    for (const Prefix& prefix : kPrefixes)
        if (shown == QString::fromUtf8(prefix.shown))
            return QString::fromUtf8(prefix.spoken);
    return {};
}

} // namespace rlc
