#include "widgets/spoken_text.h"

#include "widgets/si_text.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>

namespace rlc {

namespace {

// The units the program writes after an SI prefix, in words.
QString UnitWord(const QString& unit)
{
    if (unit == QLatin1String("A"))
        return QStringLiteral("ampere");
    if (unit == QLatin1String("V"))
        return QStringLiteral("volt");
    if (unit == QLatin1String("Hz"))
        return QStringLiteral("hertz");
    if (unit == QLatin1String("F"))
        return QStringLiteral("farad");
    if (unit == QLatin1String("H"))
        return QStringLiteral("henry");
    if (unit == QStringLiteral("Ω"))
        return QStringLiteral("ohm");
    return QStringLiteral("secondi");
}

} // namespace

QString SpokenUnits(const QString& shown)
{
    static const QRegularExpression quantity(
        QStringLiteral(R"((-?[0-9]+(?:\.[0-9]+)?(?:e[-+][0-9]+)?) ([)") + SiPrefixLetters() +
        QStringLiteral(R"(]?)(A|V|Hz|s|F|H|Ω)(?![A-Za-z]))"));
    QString spoken;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = quantity.globalMatch(shown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        spoken += shown.mid(from, m.capturedStart() - from) + m.captured(1) + QLatin1Char(' ') +
                  SpokenPrefix(m.captured(2)) + UnitWord(m.captured(3));
        from = m.capturedEnd();
    }
    spoken += shown.mid(from);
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
    const double current = amperes.toDouble();
    // The read-out keeps hundredths of an ampere, so below one ampere whole milliamperes say all of it.
    const QString spokenCurrent = std::fabs(current) < 1.0
                                      ? QString::number(std::lround(current * 1000.0)) + QStringLiteral(" milliampere")
                                      : amperes + QStringLiteral(" ampere");
    return QStringLiteral("t = %1 microsecondi; iserie(t) = %2").arg(match.captured(1), spokenCurrent);
}

} // namespace rlc
