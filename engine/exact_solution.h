#pragma once

#include "circuit_parameters.h"

namespace rlc {

/// Returns the circuit's own steady-state peak |iserie| under the square wave of E and f, raising a Fault where no steady state exists.
double ExactSteadyStatePeak(const CircuitParameters& parameters);

} // namespace rlc
