#pragma once

/// The resonance curve as the window and the command line share it, in Qt Core alone: its default range and points,
/// the sweep with its analysis, and its CSV.

#include "io/csv_dialect.h"
#include "analysis/resonance_sweep.h"
#include "core/circuit_parameters.h"
#include "text/command_runs.h"
#include "view/resonance_texts.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;
class QWidget;

namespace rlc {

/// The points a curve has until the user asks for another number.
inline constexpr std::int32_t kDefaultResonancePoints = 200;

/// The default range spans this factor either side of fris.
inline constexpr double kResonanceRangeFactor = 10.0;

/// Points the exact curve is drawn from: two a pixel column of the chart's 760.
inline constexpr std::int32_t kResonanceDrawnPoints = 1520;

/// A sweep with what is told of it, and the measured peaks drawn with it.
struct ResonanceCurve {
    ResonanceSweep sweep;
    ResonanceAnalysis analysis;
    std::vector<MeasuredPeak> measured;
};

/// Returns the sweep with its analysis.
ResonanceCurve AnalyseCurve(ResonanceSweep sweep);

/// The range a curve is asked for, once fris is known, checked (CheckLogSpacedRange) but not yet made.
using ResonanceRange = std::function<LogSpacedRange(const ResonanceFigures& resonance)>;

/// Reads `texts` as a compute command does (f = 0 and N = 0 fault there, as in every command), sweeps the range
/// `range` gives on `workers` threads through `run`, which shows its progress, from before the range's points are made,
/// and reports its fault, and analyses the curve; nothing where a fault or a cancel stopped it. The window and the
/// command line compute every curve so.
std::optional<ResonanceCurve> ComputeResonanceCurve(const WorkRunner& run, const ParameterTexts& texts,
                                                    const ResonanceRange& range,
                                                    unsigned workers = DefaultWorkerCount());

/// The sweep of ComputeResonanceCurve, inside a run's work: `texts` read, the range `range` gives made and swept on
/// `workers` threads through `progress`, its faults raised; not yet analysed.
ResonanceSweep SweepResonanceCurve(const ParameterTexts& texts, const ResonanceRange& range, unsigned workers,
                                   const ProgressCallback& progress);

/// Returns the note on the points a curve misses ("Punti simulati mancanti: instabile con N = 1000 sotto 4 Hz."),
/// or an empty text where none is missing.
QString MissingPointsNote(const ResonanceCurve& curve);

/// Writes the curve as CSV: "f [Hz],iserie di picco [A],esatta [A],prima armonica [A],aggiunto,errore", every point
/// in order of f with those simulated at the exact curve's maxima marked 1 in "aggiunto" (0 the others), a cell left
/// empty where its value faulted and the fault named last, and the measured peaks in columns of their own beside
/// (ResonanceCsvText); false, with `reason` set, when a write falls short.
bool WriteResonanceCsv(const ResonanceCurve& curve, QIODevice& device, QString& reason,
                       CsvDialect dialect = CsvDialect::Plain);

/// Writes the curve's CSV to `fileName`; false, after one message over `parent`, when it could not.
bool ExportResonanceCsv(const ResonanceCurve& curve, QWidget* parent, const QByteArray& path,
                        CsvDialect dialect = CsvDialect::Plain);

} // namespace rlc
