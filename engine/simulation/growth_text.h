#pragma once

// Why a circuit has no steady state or its simulation grows instead of settling: the one decision of the cause and
// every sentence the program says about it.

#include "core/circuit_parameters.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rlc {

/// What makes a circuit's free oscillation grow or last for ever.
enum class GrowthCause {
    OppositeSigns,       // L and C of opposite signs
    Undamped,            // R = 0
    NegativeResistance,  // R < 0 with L and C positive
    NegativeReactances,  // L and C negative with R positive
};

/// Returns what makes the free oscillation of `parameters` grow or last, for a circuit whose oscillation does not die
/// out (with R and L of one sign, as where the damping underflows, it is taken for NegativeResistance or
/// NegativeReactances by the sign of L).
GrowthCause FreeOscillationGrowth(const CircuitParameters& parameters) noexcept;

/// Returns the sentence the exact solution's fault gives for a circuit with no steady state (L and C of one sign):
/// "con R = 0 nulla smorza l'oscillazione libera, che dura per sempre: la corrente non si assesta mai.".
std::string NoSteadyStateReason(const CircuitParameters& parameters);

/// Returns the few words a comparison with the exact solution gives for a circuit with no steady state:
/// "nessuno stato di regime, perché con R = 0 l'oscillazione libera non si smorza mai".
std::string NoSteadyStateNote(const CircuitParameters& parameters);

/// Returns the sentence an Unstable fault gives where no N makes the step of length dt stable: why every step grows.
std::string NoStableStepReason(const CircuitParameters& parameters, double dt);

/// Returns the note of a transient run whose step with N samples grows, with the least stable N where there is one:
/// "La simulazione è instabile con N = 3: ogni passo amplifica la corrente, …; il più piccolo N stabile è 26.".
std::string UnstableTransientNote(std::int32_t N, std::optional<std::int32_t> leastStableN);

} // namespace rlc
