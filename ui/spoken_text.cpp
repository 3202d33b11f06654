#include "spoken_text.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>

namespace rlc {

QString SpokenReadout(const QString& shown)
{
    static const QRegularExpression readout(
        QStringLiteral(R"(^t= (-?[0-9]+\.[0-9]+)usec ; iserie\(t\) = (-?[0-9]+\.[0-9]+)A$)"));
    const QRegularExpressionMatch match = readout.match(shown);
    if (!match.hasMatch())
        return shown;
    const QString amperes = match.captured(2);
    const double current = amperes.toDouble();
    // The read-out keeps hundredths of an ampere, so below one ampere whole milliamperes say all of it.
    const QString spokenCurrent = std::fabs(current) < 1.0
                                      ? QString::number(std::lround(current * 1000.0)) + QStringLiteral(" milliampere")
                                      : amperes + QStringLiteral(" ampere");
    return QStringLiteral("t = %1 microsecondi; iserie(t) = %2").arg(match.captured(1), spokenCurrent);
}

} // namespace rlc
