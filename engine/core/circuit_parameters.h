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

/// The texts of the seven fields, as typed.
struct ParameterTexts {
    std::string E, R, C, L, f, N, NP;

    bool operator==(const ParameterTexts&) const = default;
};

/// One of the seven fields: the name the command line and its faults give it, its unit and its text. How the windows
/// and the page show it lives in the view library (view/field_table.h).
struct ParameterField {
    std::string_view name;
    std::string_view unit; // empty for N and NP
    std::string ParameterTexts::*text;
};

/// The seven fields in the order they are read: E, R, C, L, f, N, NP.
inline constexpr std::array<ParameterField, 7> kParameterFields = {{
    {"E", "V", &ParameterTexts::E},
    {"R", "ohm", &ParameterTexts::R},
    {"C", "F", &ParameterTexts::C},
    {"L", "H", &ParameterTexts::L},
    {"f", "Hz", &ParameterTexts::f},
    {"N", "", &ParameterTexts::N},
    {"NP", "", &ParameterTexts::NP},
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
