#pragma once

// The resonance curve's texts that the window and the page share: its CSV, a point's read-out and the shortest text
// of a frequency for the f field.

#include "analysis/resonance_sweep.h"

#include <string>
#include <vector>

namespace rlc {

/// A measured steady-state peak shown over the curve: f, the peak current and its uncertainty (0 for none), and whether
/// the fit uses it.
struct MeasuredPeak {
    double f = 0.0;  // Hz
    double i = 0.0;  // A
    double di = 0.0; // A
    bool included = true;
};

/// Returns the curve's CSV: "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],errore", then a row a point in
/// the shortest digits that read back, an empty cell where a value faulted and in the last column the simulation's
/// fault, or where it has none the exact value's.
/// With `measured` points, four columns follow: "f misura [Hz],iserie misurata [A],incertezza [A],adattata", a
/// measured point a row from the first (1 in "adattata" for a point the fit uses), the shorter side's cells empty
/// below its end; without any, the bytes are those of the curve alone.
std::string ResonanceCsvText(const ResonanceSweep& sweep, const std::vector<MeasuredPeak>& measured = {});

/// Returns the read-out of `point`: "f = 159.2 Hz; simulata = 261.2 mA; esatta = 254.6 mA; prima armonica =
/// 254.6 mA", "nessun valore" for a value that faulted.
std::string ResonanceReadout(const SweepPoint& point);

/// Returns the shortest text in the fields' notation that reads back to `value`, for "Usa questa frequenza".
std::string ShortestNumberText(double value);

} // namespace rlc
