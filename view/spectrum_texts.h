#pragma once

// The spectrum's words, for its window, its figure and the page alike: the distortion's lines, the estimate's line, a
// harmonic's read-out shown and spoken, the description for screen readers, the figure's legend and the window's notes.

#include "analysis/spectrum.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rlc {

/// The plot's accessible name.
inline constexpr const char* kSpectrumPlotName = "Spettro: ampiezze delle armoniche a regime";

/// The note shown while the main window's fields no longer hold the texts the spectrum was computed from.
inline constexpr const char* kSpectrumStaleNote =
    "I campi della finestra principale sono cambiati: lo spettro resta quello dei parametri elencati qui sopra finché "
    "non si preme \"Calcola\".";

/// Returns a share as a percentage with two decimals: 0.0335 gives "3.35".
std::string PercentText(double share);

/// Returns "THD iserie = 3.35 %" and "fondamentale = 99.94 % del valore efficace", with "simulata" after "iserie" and
/// after "fondamentale" for the simulated current.
std::vector<std::string> DistortionLines(const HarmonicDistortion& distortion, bool simulated);

/// Returns the exact current's distortion lines and, where it has them, the simulated one's, in one line joined by ";  ".
std::string DistortionText(const Spectrum& spectrum);

/// Returns the line that sets the main window's estimate 2E/(πR) beside the exact peak and the simulated one.
std::string EstimateLine(const Spectrum& spectrum);

/// Returns "Lo spettro è calcolato per: E = 10 V;  ...", the window's line of the parameters.
std::string SpectrumParametersLine(const Spectrum& spectrum);

/// Returns "Simulazione non riuscita: ..." where the simulation faulted, or an empty text.
std::string SimulationFaultNote(const Spectrum& spectrum);

/// Returns the read-out of harmonic k: its frequency and the peak amplitude of e, iserie (exact and simulated), vC and
/// vL; with `spoken`, the prefixes and units in words for speech; an empty text for a k the spectrum lacks.
std::string HarmonicReadout(const Spectrum& spectrum, std::int32_t k, bool spoken = false);

/// Returns the spectrum in a few sentences for a screen reader: what the bars show, the largest harmonics, the distortion.
std::string SpectrumDescription(const Spectrum& spectrum);

/// Returns the lines written under the figure's chart: what it shows, the parameters, the distortion, the estimate and
/// the simulation's fault where it faulted.
std::vector<std::string> SpectrumLegendLines(const Spectrum& spectrum);

} // namespace rlc
