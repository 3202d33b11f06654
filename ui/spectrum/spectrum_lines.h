#pragma once

/// The spectrum's lines on the command line and its CSV file, in Qt Core alone.

#include "analysis/spectrum.h"
#include "io/csv_dialect.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace rlc {

/// Returns a share as a percentage with two decimals: 0.0335 gives "3.35".
QString PercentText(double share);

/// Returns "THD iserie = 3.35 %" and "fondamentale = 99.94 % del valore efficace", with "simulata" after "iserie" and
/// after "fondamentale" for the simulated current.
QStringList DistortionLines(const HarmonicDistortion& distortion, bool simulated);

/// Writes the spectrum's CSV (SpectrumCsv) to `path` in `dialect`; false, after one message over `parent`, when it could not.
bool ExportSpectrumCsv(const Spectrum& spectrum, QWidget* parent, const QByteArray& path,
                       CsvDialect dialect = CsvDialect::Plain);

} // namespace rlc
