#include "widgets/si_text.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rlc {

namespace {

QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

QString SiText(double value, const QString& unit, int digits)
{
    return QString::fromStdString(FormatSi(value, digits, unit.toStdString()));
}

QString SpokenSiText(double value, const QString& unitWord, int digits)
{
    const SiNumber number = SplitSi(value, digits);
    return QString::fromStdString(number.mantissa) + QLatin1Char(' ') + FromView(number.prefixName) + unitWord;
}

QStringList TickTexts(const std::vector<double>& values, double step, const QString& unit)
{
    double largest = 0.0;
    for (const double v : values)
        largest = std::max(largest, std::fabs(v));
    if (largest == 0.0 || !std::isfinite(largest) || !(step > 0.0)) {
        QStringList texts;
        for (const double v : values)
            texts << SiText(v, unit, 4);
        return texts;
    }
    // The prefix SiText gives the largest number: its power of ten is what its mantissa leaves of it.
    const SiNumber split = SplitSi(largest, 15);
    const double mantissa = std::fabs(QString::fromStdString(split.mantissa).toDouble()); // whatever the C locale
    const int power = static_cast<int>(std::lround(std::log10(largest / mantissa)));
    // The step is 1, 2 or 5 times a power of ten: that power is the last digit a tick needs.
    const int last = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const int decimals = std::max(0, power - last);
    const double scale = std::pow(10.0, power);
    const QString suffix = QLatin1Char(' ') + FromView(split.prefix) + unit;
    QStringList texts;
    for (const double v : values) {
        texts << QString::number(v / scale, 'f', decimals) + suffix;
    }
    return texts;
}

QString SiPrefixLetters()
{
    QString letters;
    for (const SiPrefix& prefix : SiPrefixes())
        letters += FromView(prefix.shown);
    return letters;
}

QString SpokenPrefix(const QString& shown) { return FromView(SiPrefixName(shown.toStdString())); }

} // namespace rlc
