#pragma once

/// The spectrum's distortion lines on the command line and its CSV file, in Qt Core alone.

#include "analysis/spectrum.h"
#include "io/csv_dialect.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace rlc {

/// Returns the distortion lines of view/spectrum_texts ("THD iserie = 3.35 %", ...), one a line, each ending in \n.
QString DistortionBlock(const HarmonicDistortion& distortion, bool simulated);

/// Writes the spectrum's CSV (SpectrumCsv) to `path` in `dialect`; false, after one message over `parent`, when it could not.
bool ExportSpectrumCsv(const Spectrum& spectrum, QWidget* parent, const QByteArray& path,
                       CsvDialect dialect = CsvDialect::Plain);

} // namespace rlc
