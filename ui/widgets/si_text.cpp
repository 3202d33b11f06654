#include "widgets/si_text.h"

#include "core/number_text.h"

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

QString SiPrefixLetters()
{
    QString letters;
    for (const SiPrefix& prefix : SiPrefixes())
        letters += FromView(prefix.shown);
    return letters;
}

QString SpokenPrefix(const QString& shown) { return FromView(SiPrefixName(shown.toStdString())); }

} // namespace rlc
