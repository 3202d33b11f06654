/*
 * Puts a computed spectrum into translated sentences, with values to four digits and either unit
 * symbols or spoken words. The three functions are independent, keep no state and only read the
 * spectrum; each has an answer for missing data, be it a zero peak, a harmonic out of range, an
 * absent simulation or an empty spectrum.
 */
#include "spectrum/spectrum_readout.h"

#include "spectrum/spectrum_lines.h"
#include "widgets/si_text.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::SpectrumReadout)
};

constexpr int kDigits = 4;

} // namespace

QString EstimateLine(const Spectrum& s)
{
    // Relative error of the estimate: 2.1 A against an exact 2.0 A gives 0.05, shown as +5.0 %. A
    // peak of zero would divide by zero, so the error is then taken as 0.
    const double error = s.exactPeak > 0.0 ? s.estimate / s.exactPeak - 1.0 : 0.0;
    QString line = Tr::tr("Stima 2E/(πR) = %1 contro il picco esatto %2 (%3%4 %)")
                       .arg(SiText(s.estimate, QStringLiteral("A"), kDigits), SiText(s.exactPeak, QStringLiteral("A"), kDigits),
                            error >= 0.0 ? QStringLiteral("+") : QStringLiteral("-"),
                            QString::number(100.0 * std::abs(error), 'f', 1));
    if (s.simulatedPeak)
        line += Tr::tr("; simulato %1").arg(SiText(*s.simulatedPeak, QStringLiteral("A"), kDigits));
    return line + QLatin1Char('.');
}

QString HarmonicReadout(const Spectrum& s, std::int32_t k, bool spoken)
{
    // The index into the lines is the harmonic itself, starting from k = 0; one outside them gives
    // an empty string.
    if (k < 0 || k >= static_cast<std::int32_t>(s.lines.size()))
        return {};
    const SpectrumLine& line = s.lines[static_cast<std::size_t>(k)];
    const auto text = [spoken](double value, const char* unit, const QString& word) {
        return spoken ? SpokenSiText(value, word, kDigits) : SiText(value, QString::fromLatin1(unit), kDigits);
    };
    const QString volt = Tr::tr("volt"), ampere = Tr::tr("ampere");
    // The simulated current is optional; without it the other values are still told.
    const QString simulated = line.iserieSimulated ? text(*line.iserieSimulated, "A", ampere) : Tr::tr("non calcolata");
    return Tr::tr("k = %1; f = %2; e = %3; iserie esatta = %4; simulata = %5; vC = %6; vL = %7")
        .arg(QString::number(k), text(line.f, "Hz", Tr::tr("hertz")), text(line.e, "V", volt),
             text(line.iserieExact, "A", ampere), simulated, text(line.vCExact, "V", volt), text(line.vLExact, "V", volt));
}

QString SpectrumDescription(const Spectrum& s)
{
    // With fewer than two lines there is no harmonic above k = 0 to rank.
    if (s.lines.size() < 2)
        return Tr::tr("Nessuno spettro calcolato.");
    // The three largest harmonics of the current, the largest first.
    std::vector<std::int32_t> order;
    for (std::int32_t k = 1; k < static_cast<std::int32_t>(s.lines.size()); ++k)
        order.push_back(k);
    // Stable, so equal amplitudes stay in rising k: 2, 0.5, 0.5 and 0.1 A for k = 1 to 4 give 1,
    // 2, 3. Ranking indices leaves the lines themselves in place.
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return s.lines[static_cast<std::size_t>(a)].iserieExact > s.lines[static_cast<std::size_t>(b)].iserieExact;
    });
    // Fewer than three harmonics are all kept; a plain 3 would add zeros, that is, false entries
    // for k = 0.
    order.resize(std::min<std::size_t>(order.size(), 3));
    QStringList largest;
    for (const std::int32_t k : order)
        largest << Tr::tr("k = %1 (%2, %3)")
                       .arg(k)
                       .arg(SpokenSiText(s.lines[static_cast<std::size_t>(k)].f, Tr::tr("hertz"), kDigits),
                            SpokenSiText(s.lines[static_cast<std::size_t>(k)].iserieExact, Tr::tr("ampere"), kDigits));
    QString text = Tr::tr("Spettro delle armoniche da 1 a %1: barre per e(t), iserie esatta e simulata, vC e vL. "
                          "Le armoniche più ampie di iserie sono %2. ")
                       .arg(s.K)
                       .arg(largest.join(QStringLiteral(", ")));
    // A separate string, so its placeholders start again from %1 and cannot mix with those filled
    // above.
    text += Tr::tr("La distorsione armonica totale di iserie è del %1 per cento; la fondamentale porta il %2 per cento "
                   "del valore efficace.")
                .arg(PercentText(s.exact.thd), PercentText(s.exact.fundamentalShare));
    return text;
}

} // namespace rlc
