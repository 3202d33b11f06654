#pragma once

// The resonance curve's texts that the window and the page share: its CSV.

#include "analysis/resonance_sweep.h"

#include <string>

namespace rlc {

/// Returns the curve's CSV: "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],errore", then a row a point in
/// the shortest digits that read back, an empty cell where a value faulted and in the last column the simulation's
/// fault, or where it has none the exact value's.
std::string ResonanceCsvText(const ResonanceSweep& sweep);

} // namespace rlc
