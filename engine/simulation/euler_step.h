#pragma once

// The one explicit Euler step of the series circuit, which every stepping of the program runs.

namespace rlc {

/// The three statements of a step, in the order they run.
enum class StepStatement { InductorVoltage, CapacitorVoltage, Current };

/// What a step from sample j gives: vL at j, vC and iserie at j + 1.
struct StepResult {
    double vL;
    double vC;
    double iserie;
};

/// Arithmetic that checks nothing and keeps nothing, for stepping that looks at the state only afterwards.
struct PlainStepArithmetic {
    /// Returns the result of one operation as it is.
    static constexpr double Value(double r, StepStatement) noexcept { return r; }
    /// Returns a / b as it is.
    static constexpr double Divide(double a, double b, StepStatement) noexcept { return a / b; }
    /// Hears of a statement's value as soon as it is computed.
    static constexpr void Done(StepStatement, double) noexcept {}
};

/// Steps from vC = `vc` and iserie = `i` at sample j with the source at `level`:
///   vL[j] = (e[j] - vC[j]) - R × iserie[j]
///   vC[j + 1] = (dt × iserie[j]) / C + vC[j]
///   iserie[j + 1] = (dt × vL[j]) / L + iserie[j]
/// in this order and with these roundings, the bits every stepping shares. `arithmetic` passes each operation's result
/// on (Value, Divide), where a checked stepping can raise, and hears of each statement once it is computed (Done).
template <class Arithmetic>
constexpr StepResult EulerStep(double level, double vc, double i, double R, double C, double L, double dt,
                               Arithmetic& arithmetic)
{
    using enum StepStatement;
    const double vl = arithmetic.Value(
        arithmetic.Value(level - vc, InductorVoltage) - arithmetic.Value(R * i, InductorVoltage), InductorVoltage);
    arithmetic.Done(InductorVoltage, vl);
    const double vcNext = arithmetic.Value(
        arithmetic.Divide(arithmetic.Value(dt * i, CapacitorVoltage), C, CapacitorVoltage) + vc, CapacitorVoltage);
    arithmetic.Done(CapacitorVoltage, vcNext);
    const double iNext =
        arithmetic.Value(arithmetic.Divide(arithmetic.Value(dt * vl, Current), L, Current) + i, Current);
    arithmetic.Done(Current, iNext);
    return {vl, vcNext, iNext};
}

/// EulerStep with nothing checked.
constexpr StepResult EulerStep(double level, double vc, double i, double R, double C, double L, double dt) noexcept
{
    PlainStepArithmetic plain;
    return EulerStep(level, vc, i, R, C, L, dt, plain);
}

} // namespace rlc
