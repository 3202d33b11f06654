#pragma once

// The plot's read-out under the pointer or the keyboard cursor, as it is shown and as it is spoken.

#include "view/plot_mapping.h"

#include <optional>
#include <span>
#include <string>

namespace rlc {

/// Returns the peak the slot under the abscissa x was drawn with, of `slotPeaks` (one per slot drawn, or one that every
/// slot shares), or nothing where no slot is drawn.
std::optional<double> SlotPeakAt(std::span<const double> slotPeaks, const PlotScale& scale, double x);

/// The read-out of one point: the text shown ("t= 0.00usec ; iserie(t) = 0.06A") and its words for speech
/// ("t = 0.00 microsecondi; iserie(t) = 60 milliampere"); both empty where the point is out of range.
struct Readout {
    std::string shown;
    std::string spoken;
};

/// Returns the read-out of the point (x, y) in plot units, single precision, in a graph of `scale` whose slot there
/// is scaled by `peak`.
Readout ReadoutAt(float x, float y, const PlotScale& scale, double peak);

} // namespace rlc
