/*
 * Rewrites shown text for speech by pattern matching. SpokenReadout recognises the plot's read-out
 * with a pattern for the whole line and hands any other text to SpokenUnits. SpokenUnits first
 * replaces the quantities, then Δ and the line breaks.
 */
#include "widgets/spoken_text.h"

#include "view/spoken_si.h"
#include "widgets/si_text.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>

namespace rlc {

QString SpokenUnits(const QString& shown)
{
    // The prefix letters form an optional character class, so each must be a single character. The
    // lookahead rejects a unit letter that only begins a longer word, as in "5 Volt".
    static const QRegularExpression quantity(
        QStringLiteral(R"((-?[0-9]+(?:\.[0-9]+)?(?:e[-+][0-9]+)?) ([)") + SiPrefixLetters() +
        QStringLiteral(R"(]?)(A|V|Hz|s|F|H|Ω)(?![A-Za-z]))"));
    QString spoken;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = quantity.globalMatch(shown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::string_view word = UnitWord(m.captured(3).toStdString());
        spoken += shown.mid(from, m.capturedStart() - from) + m.captured(1) + QLatin1Char(' ') +
                  SpokenPrefix(m.captured(2)) + QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
        from = m.capturedEnd();
    }
    spoken += shown.mid(from);
    // This goes before the plain Δ, whose replacement would leave "1/delta t".
    spoken.replace(QStringLiteral("1/Δt"), QStringLiteral("inverso di delta t"));
    spoken.replace(QStringLiteral("Δ"), QStringLiteral("delta "));
    spoken.replace(QLatin1Char('\n'), QStringLiteral(". "));
    return spoken;
}

QString SpokenReadout(const QString& shown)
{
    static const QRegularExpression readout(
        QStringLiteral(R"(^t= (-?[0-9]+\.[0-9]+)usec ; iserie\(t\) = (-?[0-9]+\.[0-9]+)A$)"));
    const QRegularExpressionMatch match = readout.match(shown);
    if (!match.hasMatch())
        return SpokenUnits(shown);
    const QString amperes = match.captured(2);
    // The sign plays no part in the choice: 0.06 is said as "60 milliampere", 1.00 as "1.00
    // ampere".
    const double current = amperes.toDouble();
    // The read-out keeps hundredths of an ampere, so below one ampere whole milliamperes say all of it.
    const QString spokenCurrent = std::fabs(current) < 1.0
                                      ? QString::number(std::lround(current * 1000.0)) + QStringLiteral(" milliampere")
                                      : amperes + QStringLiteral(" ampere");
    return QStringLiteral("t = %1 microsecondi; iserie(t) = %2").arg(match.captured(1), spokenCurrent);
}

} // namespace rlc
