#pragma once

// The circuit fitted to measurements: weighted nonlinear least squares of the exact response, with uncertainties.

#include "core/circuit_parameters.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rlc {

/// The circuit values a fit may leave free, in the order they are listed and printed.
enum class FitParameter { E, R, L, C };

inline constexpr std::array<FitParameter, 4> kFitParameters = {FitParameter::E, FitParameter::R, FitParameter::L,
                                                               FitParameter::C};

/// Returns the parameter's name ("R") and unit ("ohm").
std::string_view FitParameterName(FitParameter parameter) noexcept;
std::string_view FitParameterUnit(FitParameter parameter) noexcept;

/// Reads a list such as "R,C" (case as written: E, R, L, C) into the free parameters, or nothing for a bad list.
std::optional<std::array<bool, 4>> ParseFitParameters(std::string_view list);

/// How a resonance table's values were read: the peak, the peak-to-peak value or the RMS value of the current or voltage.
enum class ReadingKind { Peak, PeakToPeak, Rms };

/// The measurements a fit is made to, in SI units.
struct FitMeasurements {
    bool waveform = false;           // false: x is f [Hz] and y a steady-state peak; true: x is t [s], y the value then
    bool resistorVoltage = false;    // y is the voltage across the measuring resistor rather than the current
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> uncertainty; // one per point in y's unit, or empty for none
    std::vector<bool> included;      // one per point, or empty for all; a point left out is still given a model value
};

/// What is fixed and what is free.
struct FitSetup {
    CircuitParameters circuit;          // the starting values, and the values of what is fixed (f for a waveform)
    std::array<bool, 4> free{false, true, false, false}; // E, R, L, C
    double measuringResistor = 0.0;     // ohm, VR = iserie · Rm, for resistor voltages
    double probeFactor = 1.0;           // the value read times this is the value at the probe's tip
    ReadingKind reading = ReadingKind::Peak; // resonance tables only
};

/// A fitted value and its standard uncertainty.
struct FitValue {
    double value = 0.0;
    double uncertainty = 0.0;
};

/// What a fit found.
struct FitResult {
    CircuitParameters circuit;               // the starting circuit with the fitted values in place
    std::array<std::optional<FitValue>, 4> values; // E, R, L, C: set for the free ones
    std::optional<FitValue> shift;           // s, for a waveform: the model at t + shift matches the point at t
    double chi2 = 0.0;                       // Σ of the squared weighted residuals of the points included
    int degreesOfFreedom = 0;
    bool weighted = false;                   // the points carried uncertainties; otherwise each is given the
                                             // scatter of the residuals, so that χ²/dof is 1 by construction
    double scatter = 0.0;                    // √(Σ (y − model)² / dof) over the points included, in y's unit
    FitValue fris, Qris;
    std::vector<double> model;               // the model at each point, in the points' unit (as read)
    std::vector<double> residuals;           // y − model at each point
    int evaluations = 0;

    double reducedChi2() const { return degreesOfFreedom > 0 ? chi2 / degreesOfFreedom : 0.0; }
};

/// Why a fit gives no result, in Italian.
class FitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Told of the progress (0 to 1) from time to time; returns false to stop the fit, which then raises FitError.
using FitProgress = std::function<bool(double)>;

/// Fits the exact steady-state response (the peak against f, or the waveform at setup.circuit.f with a free time
/// shift) by Levenberg–Marquardt; raises FitError when it cannot converge or the data cannot fix a free value.
FitResult FitCircuit(const FitMeasurements& measurements, const FitSetup& setup, const FitProgress& progress = {});

/// Returns the result as it is printed, one line each: "R = 1.6600E+01 ± 1.2E-01 ohm" for each free value (five
/// significant digits, the uncertainty two), "sfasamento = … ± … s", "chi2/gdl = 1.03" (and, without uncertainties,
/// the residuals' scatter), "fris = … ± … Hz" and "Qris = … ± …".
std::vector<std::string> DescribeFit(const FitResult& result, const FitMeasurements& measurements);

/// A resonance table's value as the steady-state peak current it stands for, and its uncertainty likewise.
struct PeakCurrent {
    double i = 0.0;  // A
    double di = 0.0; // A, 0 where the point has none
};

/// Returns each point of a resonance table as a peak current: through the probe and the measuring resistor, half a
/// peak-to-peak reading, √2 times an RMS one (the peak of a sine of that RMS, as the current is near resonance).
std::vector<PeakCurrent> AsPeakCurrents(const FitMeasurements& measurements, const FitSetup& setup);

/// Returns the model, in the measurements' unit as read, at x for the circuit given (and the shift, for a waveform).
double FitModelAt(const FitMeasurements& measurements, const FitSetup& setup, const CircuitParameters& circuit,
                  double x, double shift = 0.0);

} // namespace rlc
