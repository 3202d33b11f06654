#pragma once

// The command line's fit: the measurements read from a file, the circuit fitted to them and the values printed, with
// nothing of Qt's GUI libraries on the way.

#include "analysis/circuit_fit.h"
#include "io/measurement_table.h"

#include <QString>

#include <optional>

namespace rlc {

struct CommandLine;

/// Reads --misure's file with --colonne's columns; nothing, with `why` naming the file, the place and the reason,
/// where it cannot be read.
std::optional<MeasurementTable> ReadMeasurementsFile(const CommandLine& commandLine, QString& why);

/// Returns the table's points for the fit (or to be drawn), every one included.
FitMeasurements MeasurementsForFit(const MeasurementTable& table);

/// Runs --misure FILE --adatta LISTA: prints each free value with its uncertainty, chi2/gdl, fris and Qris; returns 2
/// for a file that cannot be read, 1 for a fit that fails or fields that fault, 0 otherwise.
int RunFitBatch(const CommandLine& commandLine);

} // namespace rlc
