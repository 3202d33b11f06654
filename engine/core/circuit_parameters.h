#pragma once

// The seven parameters the user types, the table of their fields, and the figures computed from them alone (dt, fris,
// Qris).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rlc {

/// The seven values the user types: source level, circuit, square-wave frequency, samples and periods.
struct CircuitParameters {
    double E = 0.0;  // V, high level of the square wave
    double R = 0.0;  // ohm
    double C = 0.0;  // F
    double L = 0.0;  // H
    double f = 0.0;  // Hz
    std::int32_t N = 0;  // samples per period
    std::int32_t NP = 0; // periods shown

    bool operator==(const CircuitParameters&) const = default;
};

/// The texts of the seven fields: Text1, Text2, Text3, Text6, Text7, Text4 and Text8.
struct ParameterTexts {
    std::string E, R, C, L, f, N, NP;

    bool operator==(const ParameterTexts&) const = default;
};

/// One of the seven fields: the name its label and the command line give it, its unit, the main window's object name
/// of its text box, its text and, for the two counts, the words the window writes beside it.
struct ParameterField {
    std::string_view name;
    std::string_view unit;       // empty for N and NP
    std::string_view objectName;
    std::string ParameterTexts::*text;
    std::string_view meaning;    // empty but for N and NP
};

/// The seven fields in the order they are read: E, R, C, L, f, N, NP.
inline constexpr std::array<ParameterField, 7> kParameterFields = {{
    {"E", "V", "Text1", &ParameterTexts::E, ""},
    {"R", "ohm", "Text2", &ParameterTexts::R, ""},
    {"C", "F", "Text3", &ParameterTexts::C, ""},
    {"L", "H", "Text6", &ParameterTexts::L, ""},
    {"f", "Hz", "Text7", &ParameterTexts::f, ""},
    {"N", "", "Text4", &ParameterTexts::N, "Numero campioni"},
    {"NP", "", "Text8", &ParameterTexts::NP, "Numero periodi visualizzati"},
}};

/// Returns the texts the seven fields hold when the main window opens.
ParameterTexts DefaultTexts();

/// Resonance frequency and quality factor at resonance.
struct ResonanceFigures {
    double fris = 0.0; // Hz
    double Qris = 0.0;

    bool operator==(const ResonanceFigures&) const = default;
};

/// The constant both resonance formulas use, a little below 2π.
inline constexpr double kTwoPi = 6.28318530717958;

/// Reads E, R, C, L, f, then N and NP (rounded to integers), raising a Fault that names the field.
CircuitParameters ReadCircuitParameters(const ParameterTexts& texts);

/// Reads a count as N is read (the fields' number syntax, rounded to the nearest integer, halves to even), then
/// refuses one below `least`; every fault names `field`.
std::int32_t ParseCount(std::string_view text, std::string_view field, std::int32_t least);

/// Returns dt = (1 / f) / N.
double ComputeTimeStep(const CircuitParameters& parameters);

/// Returns fris = 1 / (sqrt(L × C) × 2π) and Qris = fris × 2π × L / R.
ResonanceFigures ComputeResonance(const CircuitParameters& parameters);

} // namespace rlc
