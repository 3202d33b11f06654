#include "view/measurement_texts.h"

#include "platform/portable.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace rlc {

std::string MeasurementCellText(double value)
{
    std::array<char, 400> buffer{};
    char* const first = buffer.data();
    char* const last = first + buffer.size();
    const double magnitude = std::abs(value);
    if (!(magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e15))) {
        const char* end = detail::WriteShortest(first, last, value);
        return std::string(first, static_cast<std::size_t>(end - first));
    }
    // The fewest decimals that read back as the value: the text std::to_chars writes in fixed notation, also where the
    // page's library has no floating-point <charconv>, since the correctly rounded text of those decimals is nearest.
    for (int decimals = 0;; ++decimals) {
        const char* end = detail::WriteFormatted(first, last, value, std::chars_format::fixed, decimals);
        double back = 0.0;
        detail::ReadDouble(first, end, back);
        if (back == value || decimals >= 40)
            return std::string(first, static_cast<std::size_t>(end - first));
    }
}

std::array<std::string_view, 3> MeasurementColumnTitles(const MeasurementColumns& columns)
{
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

std::string FitFailedText(std::string_view reason) { return "L'adattamento non riesce: " + std::string(reason) + "."; }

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
        const bool used = m.included.empty() || m.included[i];
        csv += MeasurementCellText(result.model[i]) + ',' + MeasurementCellText(result.residuals[i]) + ',' +
               (used ? "1" : "0") + "\r\n";
    }
    return csv;
}

} // namespace rlc
