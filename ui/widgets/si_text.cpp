/*
 * Turns numbers and axis ticks into QString texts, leaving the prefix and rounding work to
 * FormatSi, SplitSi and RoundTickTexts. SpokenUnits uses the prefix letters and prefix words given
 * here to recognise written quantities and say them.
 */
#include "widgets/si_text.h"

#include "core/number_text.h"
#include "view/figure_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rlc {

namespace {

// A string_view need not end in a null, so its length goes along.
QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

QString SiText(double value, const QString& unit, int digits)
{
    return QString::fromStdString(FormatSi(value, digits, unit.toStdString()));
}

QString SpokenSiText(double value, const QString& unitWord, int digits)
{
    const SiNumber number = SplitSi(value, digits);
    // Prefix name and unit word join without a space: "milli" and "ampere" give "milliampere".
    return QString::fromStdString(number.mantissa) + QLatin1Char(' ') + FromView(number.prefixName) + unitWord;
}

QStringList TickTexts(const std::vector<double>& values, double step, const QString& unit)
{
    QStringList texts;
    for (const std::string& text : RoundTickTexts(values, step, unit.toStdString()))
        texts << QString::fromStdString(text);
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
