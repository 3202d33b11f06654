#pragma once

// The circuit's exact response to the square wave in closed form, from rest and in the steady state.

#include "core/circuit_parameters.h"
#include "core/wide_number.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace rlc {

namespace detail {

/// The circuit in the solution's units: time in half periods, voltage in E, current in E·√(C/L).
struct HalfPeriodModel {
    double a = 0.0;  // damping over a half period, R/(4·L·f)
    double w0 = 0.0; // undamped phase over a half period, 1/(2·f·√(L·C))
    double g = 0.0;  // √|a² − w0²|: the damped phase (a < w0) or the spread of the two rates (a > w0)
    int kind = 0;    // the sign of a² − w0²: -1 underdamped, 0 critically damped, 1 overdamped
};

/// A state in the solution's units: x = iserie / (E·√(C/L)), y = vC / E.
struct ScaledState {
    double x = 0.0;
    double y = 0.0;
};

} // namespace detail

/// The circuit's state at one instant: the series current and the capacitor voltage.
struct CircuitState {
    double iserie = 0.0; // A
    double vC = 0.0;     // V

    bool operator==(const CircuitState&) const = default;
};

/// The circuit's three quantities at one instant; vL = e − vC − R·iserie.
struct CircuitValues {
    double iserie = 0.0; // A
    double vC = 0.0;     // V
    double vL = 0.0;     // V

    bool operator==(const CircuitValues&) const = default;
};

/// The closed-form solution of the circuit driven by the square wave, from E, R, C, L and f (N and NP play no part).
class ExactSolution {
public:
    /// Prepares the solution, raising a Fault where f is not positive, L or C is 0, or L and C differ in sign.
    explicit ExactSolution(const CircuitParameters& parameters);

    /// Tells whether the free oscillation dies out, so that a steady state exists (R, L and C of one sign).
    bool hasSteadyState() const noexcept { return m_model.a > 0.0; }

    /// Raises the Fault that says why the circuit has no steady state, where it has none.
    void RequireSteadyState() const;

    /// Returns the steady state at the start of a period, the state that one period maps onto itself.
    CircuitState SteadyStateStart() const;

    /// Returns the steady-state peak of |iserie| over a period, from the extremes of each half period.
    double SteadyStatePeak() const;

    /// Returns the steady-state values at `t` seconds from the start of a period (any t: the steady state repeats).
    CircuitValues SteadyStateAt(double t) const;

    /// Writes the steady-state values at t = m·dt from the start of a period into element m of each span not empty.
    void SampleSteadyState(double dt, std::span<double> iserie, std::span<double> vC = {}, std::span<double> vL = {}) const;

    /// Returns the state at the start of period k (k >= 1) of the run from rest.
    CircuitState TransientPeriodStart(std::int64_t k) const;

    /// Returns the peak of |iserie| over period k (k >= 1) of the run from rest.
    double TransientPeriodPeak(std::int64_t k) const;

    /// Returns the values of the run from rest at `t` seconds from the start of period k (k >= 1, 0 <= t <= 1/f).
    CircuitValues TransientAt(std::int64_t k, double t) const;

    /// Writes the values of the run from rest at t = m·dt from the start of period k into element m of each span not empty.
    void SampleTransient(std::int64_t k, double dt, std::span<double> iserie, std::span<double> vC = {},
                         std::span<double> vL = {}) const;

    /// Writes SampleSteadyState's iserie, stepped from sample to sample by the exact map over dt and taken again from
    /// the closed form at each half period and every kAnchorEvery samples: within 1e-12 of its peak, for drawing.
    void StepSteadyStateCurrent(double dt, std::span<double> iserie) const;

    /// Writes SampleTransient's iserie for period k, stepped as StepSteadyStateCurrent steps it.
    void StepTransientCurrent(std::int64_t k, double dt, std::span<double> iserie) const;

    /// Samples stepped at most before the stepping is taken again from the closed form.
    static constexpr std::size_t kAnchorEvery = 1024;

private:
    template <class DeviationAt>
    void StepCurrent(const DeviationAt& at, double dt, std::span<double> iserie) const;
    detail::ScaledState StartOfPeriod(std::int64_t k) const;
    CircuitValues TransientFrom(detail::ScaledState start, double tau) const;
    template <class ValuesAt>
    static void Fill(const ValuesAt& at, double dt, std::span<double> iserie, std::span<double> vC, std::span<double> vL);
    double Current(double x) const;
    CircuitValues Values(double x, double y, bool high) const;

    CircuitParameters m_parameters; // as given, for the messages
    double m_R = 0.0;               // R of the same circuit written with L and C positive
    double m_sign = 1.0;            // -1 where L and C are negative: the current of that circuit is the opposite
    detail::HalfPeriodModel m_model;
    detail::WideNumber m_currentUnit{0.0}; // E·√(C/L), the current the solution's unit stands for
};

/// Returns the circuit's steady-state peak of |iserie| over a period, to a relative 1e-9; raises a Fault where no steady state exists.
double ExactSteadyStatePeak(const CircuitParameters& parameters);

} // namespace rlc
