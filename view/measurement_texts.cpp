/*
 * Turns measurements, fit results and errors into the Italian texts and CSV shown or saved, and
 * measured waveforms into plot points. The functions keep no state between calls.
 * MeasurementCellText writes the numbers of the CSV, so an exported value has the digits of a
 * table cell. Waveform points go through PlotScale and CurrentToY, the mapping the graph itself
 * uses, so both stay on one scale. The reading names and their indexes are converted through one
 * array in both directions.
 */
#include "view/measurement_texts.h"

#include "core/number_text.h"
#include "platform/portable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace rlc {

// Splits the shortest text into sign, digits and exponent, then places the point by counting
// digits, so no digit is ever recomputed. For 1.5e-05 the digits are "15" and pointAt is 1 - 5 =
// -4, which gives "0." + "0000" + "15".
std::string MeasurementCellText(double value)
{
    std::array<char, 400> buffer{};
    char* const first = buffer.data();
    const char* end = detail::WriteShortest(first, first + buffer.size(), value);
    const std::string shortest(buffer.data(), static_cast<std::size_t>(end - first));
    const double magnitude = std::abs(value);
    // Written as a negation so that NaN, which fails every comparison, leaves here along with
    // infinity and the very small or large magnitudes; the parsing below needs a finite number.
    if (!(magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e15)))
        return shortest;
    // The shortest digits laid out in fixed notation: what std::to_chars writes in fixed notation, with no printf
    // loop (the page's library has no floating-point <charconv>). Below 1e15 a whole number's digits are exact.
    const bool negative = shortest.front() == '-';
    const std::string bare = negative ? shortest.substr(1) : shortest;
    const std::size_t e = bare.find('e');
    const std::string mantissa = bare.substr(0, e);
    const int exponent = e == std::string::npos ? 0 : std::stoi(bare.substr(e + 1));
    const std::size_t point = mantissa.find('.');
    const std::string whole = mantissa.substr(0, point);
    std::string digits = whole + (point == std::string::npos ? std::string() : mantissa.substr(point + 1));
    long pointAt = static_cast<long>(whole.size()) + exponent; // the point's place after the first `pointAt` digits
    std::size_t lead = 0;
    // Each leading zero dropped moves the point one place left: "0.0005" has digits "00005" and
    // pointAt 1, and after four zeros go, "5" and -3.
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    pointAt -= static_cast<long>(lead);
    // Trailing zeros go without touching pointAt, since they lie after the digits that count; a
    // whole number gets its own back below. 40 becomes "4" with pointAt 2.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    const std::string sign = negative ? "-" : "";
    // Only a zero has no digits left; the cases below rely on at least one.
    if (digits.empty())
        return sign + "0";
    const long count = static_cast<long>(digits.size());
    if (pointAt <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    // The point falls at or after the last digit, so zeros fill the gap and no point is written.
    if (pointAt >= count)
        return sign + digits + std::string(static_cast<std::size_t>(pointAt - count), '0');
    return sign + digits.substr(0, static_cast<std::size_t>(pointAt)) + "." + digits.substr(static_cast<std::size_t>(pointAt));
}

std::array<std::string_view, 3> MeasurementColumnTitles(const MeasurementColumns& columns)
{
    // The titles are string literals, so the returned views stay valid after the call.
    const bool current = columns.quantity == MeasuredQuantity::Current;
    return {columns.kind == MeasurementKind::Resonance ? "f [Hz]" : "t [s]", current ? "I [A]" : "VR [V]",
            current ? "dI [A]" : "dVR [V]"};
}

std::string UnreadableMeasurementsText(std::string_view reason)
{
    return "Le misure non si leggono: " + std::string(reason) + ".";
}

std::string TableFaultReason(const MeasurementReadError& error)
{
    const std::string reason = error.what();
    if (error.line() == 0 && reason.starts_with("nessuna misura"))
        return std::string(kEmptyTableReason);
    return reason;
}

std::string FileTooLargeText(std::string_view name)
{
    return "Il file " + std::string(name) + " è troppo grande per una tabella di misure.";
}

std::string ResidualsPlotLabel(double size)
{
    std::array<char, 64> number{};
    std::snprintf(number.data(), number.size(), "%.2g", size);
    return "residui (misura − modello), ±" + std::string(number.data());
}

std::vector<PlotPoint> MeasuredWaveformUserPoints(const PlotScale& scale, double peak, const std::vector<double>& t,
                                                  const std::vector<double>& i, double shift)
{
    std::vector<PlotPoint> points;
    // Also keeps the divisions by f and the min_element dereference below valid; a NaN frequency
    // fails the test too.
    if (scale.N < 1 || scale.NP < 1 || !(scale.f > 0.0) || t.empty())
        return points;
    const double period = 1.0 / scale.f;
    // The smallest time, not the first element, so the samples may come in any order.
    const double first = *std::min_element(t.begin(), t.end()) + shift;
    // Whole periods before the first sample, taken off below. At 50 Hz, with a first shifted time
    // of 0.045 s, base is 2; a sample at 0.065 s is in period 3, hence slot 1, a quarter of the
    // way across.
    const double base = std::floor(first / period);
    for (std::size_t k = 0; k < t.size() && k < i.size(); ++k) {
        const double u = t[k] + shift;
        const double periods = std::floor(u / period);
        const double slot = periods - base; // 0 for the first sample's period
        // Tested while still a double: NaN and far-off times are dropped before the cast to a
        // 32-bit integer.
        if (!(slot >= 0.0) || slot >= scale.NP)
            continue;
        const auto s = static_cast<std::int32_t>(slot) + 1;
        const double samples = (u - periods * period) / period * scale.N; // j, from the period's start
        const double left = scale.SampleX(s, 0);
        // The sample number is fractional, so the point is placed in proportion to the spacing of
        // samples 0 and 1.
        points.push_back({left + samples * (scale.SampleX(s, 1) - left), CurrentToY(i[k], peak)});
    }
    return points;
}

std::string MeasuredWaveformLegendText(double shift)
{
    return "Punti verdi: la forma d'onda misurata, spostata di " + FormatNumber(shift, NumberFormat::Scientific4) +
           " s per allinearla al regime del circuito, sulla stessa scala della curva rossa.";
}

std::string FitFailedText(std::string_view reason) { return "L'adattamento non riesce: " + std::string(reason) + "."; }

// The rows follow m.x, and the other vectors are read at the same index, so each must be as long,
// except uncertainty and included, which may be empty. Header and rows test uncertainty alike to
// keep the columns aligned.
std::string ResidualsCsv(const FitResult& result, const FitMeasurements& m)
{
    const std::string unit = m.resistorVoltage ? "V" : "A";
    const std::string y = m.resistorVoltage ? "VR" : "I";
    std::string csv = m.waveform ? "t [s]," : "f [Hz],";
    csv += y + " [" + unit + "],";
    if (!m.uncertainty.empty())
        csv += "d" + y + " [" + unit + "],";
    csv += "modello [" + unit + "],residuo [" + unit + "],usato\r\n";
    for (std::size_t i = 0; i < m.x.size(); ++i) {
        // A waveform's model is at t + the shift: the measured point's own t is what the file gives.
        csv += MeasurementCellText(m.x[i]) + ',' + MeasurementCellText(m.y[i]) + ',';
        if (!m.uncertainty.empty())
            csv += MeasurementCellText(m.uncertainty[i]) + ',';
        // An empty included list means that every point was fitted.
        const bool used = m.included.empty() || m.included[i];
        csv += MeasurementCellText(result.model[i]) + ',' + MeasurementCellText(result.residuals[i]) + ',' +
               (used ? "1" : "0") + "\r\n";
    }
    return csv;
}

std::string_view StudyMeasurementKindName(bool waveform) noexcept
{
    return waveform ? "forma d'onda" : "risonanza";
}

namespace {
// The position is the index in the window's list, so the order must not change on its own.
constexpr std::string_view kReadingNames[] = {"picco", "picco-picco", "efficace"};
} // namespace

std::string_view StudyReadingName(int index) noexcept
{
    return index >= 1 && index <= 2 ? kReadingNames[index] : kReadingNames[0];
}

// The search starts at 1 because 0 is both the index of "picco" and the answer for an unknown
// name.
int StudyReadingIndex(std::string_view name) noexcept
{
    for (int k = 1; k <= 2; ++k)
        if (name == kReadingNames[k])
            return k;
    return 0;
}

} // namespace rlc
