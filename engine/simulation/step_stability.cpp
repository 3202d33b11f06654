#include "simulation/step_stability.h"

#include "core/checked_math.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "core/wide_number.h"
#include "simulation/growth_text.h"

#include <cmath>
#include <limits>
#include <string>

namespace rlc {

namespace {

using detail::WideNumber;

constexpr std::int32_t kLargestN = std::numeric_limits<std::int32_t>::max();

double TimeStep(double f, std::int32_t N) { return (1.0 / f) / static_cast<double>(N); }

// Whether some step short enough is stable: L·C > 0 and R·dt/L > 0, the damping the step has to keep.
bool SomeStepIsStable(const CircuitParameters& p, double dt)
{
    return (p.L > 0.0) == (p.C > 0.0) && p.R != 0.0 && ((p.R > 0.0) == (p.L > 0.0)) == (dt > 0.0);
}

std::string Seconds(double value) { return FormatNumber(value, NumberFormat::Scientific4) + " s"; }

// The longest stable step and its formula: R·C, or below it for an overdamped circuit the smaller root of
// dt² − 2·R·C·dt + 4·L·C = 0, written without cancellation.
std::string LongestStableStep(const CircuitParameters& p)
{
    const WideNumber R(std::abs(p.R)), L(std::abs(p.L)), C(std::abs(p.C));
    const WideNumber RC = R * C;
    const double ratio = (WideNumber(4.0) * L / (R * R * C)).ToDouble(); // 4·L·C / (R·C)²
    if (!(ratio < 1.0))
        return "R × C = " + Seconds(RC.ToDouble());
    const double fraction = ratio / (1.0 + std::sqrt(1.0 - ratio));
    return "R × C − √((R × C)² − 4 × L × C) = " + Seconds((RC * WideNumber(fraction)).ToDouble()) +
           ", il limite di un circuito sovrasmorzato";
}

} // namespace

namespace detail {

bool StepGrows(double R, double L, double C, double dt) noexcept
{
    // One step maps (iserie, vC) by [[1 − a, −dt/L], [dt/C, 1]]: λ² − (2 − a)·λ + (1 − a + s), with a = R·dt/L and
    // s = dt²/(L·C). By Jury's conditions both roots lie in |λ| <= 1 exactly when s >= 0 (at λ = 1),
    // s <= a (the constant term at most 1) and s >= 2·a − 4 (at λ = −1).
    const WideNumber step(dt);
    const WideNumber a = WideNumber(R) * step / WideNumber(L);
    const WideNumber s = step * step / (WideNumber(L) * WideNumber(C));
    if (s.Sign() < 0 || s > a)
        return true;
    if (!(a > WideNumber(2.0)))
        return false;
    // Divided by a > 2: s/a = dt/(R·C) in [0, 1] against 2 − 4/a in (0, 2), both within the double range.
    return (s / a).ToDouble() < 2.0 - (WideNumber(4.0) / a).ToDouble();
}

} // namespace detail

std::optional<StepStability> AnalyzeStepStability(const CircuitParameters& p, double dt)
{
    const auto finite = [](double v) { return std::isfinite(v); };
    if (p.L == 0.0 || p.C == 0.0 || !finite(p.R) || !finite(p.L) || !finite(p.C) || !finite(dt))
        return std::nullopt;
    const auto grows = [&](double step) { return detail::StepGrows(p.R, p.L, p.C, step); };
    StepStability result;
    result.stable = !grows(dt);
    if (p.f == 0.0 || !finite(p.f) || grows(TimeStep(p.f, kLargestN)))
        return result;
    // The step shrinks as N grows and the stable steps are those up to a bound, so the stable N are those from one on.
    std::int32_t low = 1, high = kLargestN;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (grows(TimeStep(p.f, middle)))
            low = middle + 1;
        else
            high = middle;
    }
    result.leastStableN = low;
    return result;
}

void CheckStepStability(const CircuitParameters& p, double dt)
{
    if (p.N < 3 || p.NP < 1)
        return;
    const std::optional<StepStability> stability = AnalyzeStepStability(p, dt);
    if (!stability || stability->stable)
        return;
    const std::string head = "con N = " + std::to_string(p.N) + ": ";
    if (!SomeStepIsStable(p, dt))
        throw Fault(FaultKind::Unstable, head + "nessun N rende stabile la simulazione, perché " + NoStableStepReason(p, dt));
    const std::string step = (dt < 0.0 ? "il passo |dt| = " : "il passo dt = ") + Seconds(std::abs(dt)) + " supera " +
                             LongestStableStep(p);
    if (!stability->leastStableN)
        throw Fault(FaultKind::Unstable, head + step + ", e nemmeno N = 2147483647, il più grande, rende stabile la"
                                                       " simulazione.");
    throw Fault(FaultKind::Unstable, head + step + ": ogni passo amplifica la corrente invece di smorzarla e la"
                                                   " simulazione cresce senza limite, qualunque sia NP; usare N ≥ " +
                                         std::to_string(*stability->leastStableN) + ".");
}

} // namespace rlc
