#pragma once

/// The spectrum told in its window's words and SI numbers: the estimate's line, a harmonic's read-out, a description.

#include "analysis/spectrum.h"

#include <QString>

namespace rlc {

/// Returns the line that sets the main window's estimate 2E/(πR) beside the exact peak and the simulated one.
QString EstimateLine(const Spectrum& spectrum);

/// Returns the read-out of harmonic k: its frequency and the peak amplitude of e, iserie (exact and simulated), vC and
/// vL; with `spoken`, the prefixes and units in words for speech.
QString HarmonicReadout(const Spectrum& spectrum, std::int32_t k, bool spoken = false);

/// Returns the spectrum in a few sentences for a screen reader: what the bars show, the largest harmonics, the distortion.
QString SpectrumDescription(const Spectrum& spectrum);

} // namespace rlc
