#pragma once

/// A CSV made piece by piece and written whole into a file, in Qt Core alone, for the windows and the command line.

#include "io/csv_dialect.h"
#include "simulation/period_log.h"
#include "simulation/period_stepper.h"
#include "text/command_runs.h"

#include <QByteArray>

#include <cstdint>
#include <functional>

class QWidget;

namespace rlc {

/// Makes a CSV piece by piece into a sink, telling a progress callback how far it got.
using CsvProducer = std::function<void(const TextSink& sink, const ProgressCallback& progress)>;

/// Writes the CSV `produce` makes into the file named by the bytes `path` through `run` (which shows its progress),
/// after counting the `bytes` it holds meanwhile; a cancel or a signal abandons the file, a failure is reported over
/// `parent`. True when it was written. The CSV is rewritten into `dialect` on its way to the file.
bool WriteCsvFileWith(const WorkRunner& run, QWidget* parent, const QByteArray& path, std::uint64_t bytes,
                      const CsvProducer& produce, CsvDialect dialect = CsvDialect::Plain);

} // namespace rlc
