#pragma once

// Whether the sample step of dt lets a deviation grow, and the least N that keeps it bounded.

#include "core/circuit_parameters.h"

#include <cstdint>
#include <optional>

namespace rlc {

/// Whether the sample step lets a deviation grow, and the least N whose step keeps it bounded.
struct StepStability {
    bool stable = true;                       // no eigenvalue of the sample map has a modulus above 1
    std::optional<std::int32_t> leastStableN; // nothing where no N from 1 to 2147483647 is stable

    bool operator==(const StepStability&) const = default;
};

/// Tells whether one sample step of length dt is stable and the least stable N for f; nothing where L or C is 0 and
/// the step is not a map at all.
std::optional<StepStability> AnalyzeStepStability(const CircuitParameters& parameters, double dt);

/// Raises an Unstable fault where a steady-state run would make steps (N >= 3, NP >= 1) with a step that is not stable.
void CheckStepStability(const CircuitParameters& parameters, double dt);

namespace detail {

/// Tells whether the sample map of dt has an eigenvalue of modulus above 1, from the terms of its characteristic
/// polynomial; R, L, C and dt finite, L and C not 0.
bool StepGrows(double R, double L, double C, double dt) noexcept;

} // namespace detail

} // namespace rlc
