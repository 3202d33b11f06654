#pragma once

/// The words and numbers the spectrum is told in, on the command line and in its window: Qt Core only, no widgets.

#include "analysis/spectrum.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace rlc {

/// Returns "THD iserie = 3.35 %" and "fondamentale = 99.94 % del valore efficace", with "simulata" after "iserie" and
/// after "fondamentale" for the simulated current.
QStringList DistortionLines(const HarmonicDistortion& distortion, bool simulated);

/// Returns the line that sets the main window's estimate 2E/(πR) beside the exact peak and the simulated one.
QString EstimateLine(const Spectrum& spectrum);

/// Returns the read-out of harmonic k: its frequency and the peak amplitude of e, iserie (exact and simulated), vC and
/// vL; with `spoken`, the prefixes and units in words for speech.
QString HarmonicReadout(const Spectrum& spectrum, std::int32_t k, bool spoken = false);

/// Returns the spectrum in a few sentences for a screen reader: what the bars show, the largest harmonics, the distortion.
QString SpectrumDescription(const Spectrum& spectrum);

/// Writes the spectrum's CSV (SpectrumCsv) to `path`; false, after one message over `parent`, when it could not.
bool ExportSpectrumCsv(const Spectrum& spectrum, QWidget* parent, const QByteArray& path);

} // namespace rlc
