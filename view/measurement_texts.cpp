#include "view/measurement_texts.h"

#include <charconv>
#include <cmath>

namespace rlc {

std::string MeasurementCellText(double value)
{
    std::array<char, 400> buffer{};
    const double magnitude = std::abs(value);
    const bool fixed = magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e15);
    char* end = fixed ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed).ptr
                            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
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
        return "la tabella è vuota";
    return reason;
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
