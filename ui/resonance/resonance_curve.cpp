/*
 * Computes a resonance curve from the parameter texts, puts into words which of its points are
 * missing, and writes it as CSV. ComputeResonanceCurve hands the runner a task that sweeps and
 * then analyses; the sweep reads the texts, finds the resonance, asks the caller's function for
 * the range and only then runs. The analysis is made from the finished sweep and kept beside it.
 * The note on missing points needs both: the fault ranges of the analysis index the points of the
 * sweep.
 */
#include "resonance/resonance_curve.h"

#include "analysis/refined_sweep.h"
#include "core/fault.h"
#include "files/whole_file.h"
#include "view/resonance_texts.h"
#include "simulation/step_stability.h"
#include "widgets/si_text.h"

#include <QCoreApplication>
#include <QStringList>

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::ResonancePlot)
};

constexpr int kReadoutDigits = 4;
constexpr int kEdgeDigits = 3; // an edge of stability, as the note gives it
// A bound on the loop in StabilityEdge, which ends sooner once the bracket has shrunk to
// neighbouring doubles, some fifty halvings from a decade.
constexpr int kEdgeBisections = 80;

// Whether the steady-state run at f would step stably.
bool StableAt(const CircuitParameters& parameters, double f)
{
    // Only the copy gets the trial frequency, and the time step is computed from that copy, so
    // both arguments below describe the same run.
    CircuitParameters at = parameters;
    at.f = f;
    try {
        const std::optional<StepStability> stability = AnalyzeStepStability(at, ComputeTimeStep(at));
        // No result counts as stable and a Fault as unstable, so the bisection gets an answer at
        // each f it tries.
        return !stability || stability->stable;
    } catch (const Fault&) {
        return false;
    }
}

// Where the step turns stable between a frequency it is not and one it is.
double StabilityEdge(const CircuitParameters& parameters, double unstable, double stable)
{
    for (int k = 0; k < kEdgeBisections; ++k) {
        // The geometric mean halves the bracket on a logarithmic scale: between 1 Hz and 4 Hz it
        // tries 2 Hz, not 2.5.
        const double middle = std::sqrt(unstable * stable);
        // Once the ends are neighbouring doubles the mean rounds to one of them and nothing more
        // can change. Otherwise the conditional below yields the variable itself, so the middle
        // replaces the end on its own side and the edge stays bracketed.
        if (middle == unstable || middle == stable)
            break;
        (StableAt(parameters, middle) ? stable : unstable) = middle;
    }
    return std::sqrt(unstable * stable);
}

QString Hertz(double f, int digits) { return SiText(f, QStringLiteral("Hz"), digits); }

// Where a run of faulted points lies: "sotto 4 Hz", "fra 1 Hz e 2 Hz", "in tutto l'intervallo".
QString RangePlace(const ResonanceCurve& curve, const FaultedRange& range)
{
    const std::vector<SweepPoint>& points = curve.sweep.points;
    const bool unstable = range.kind == FaultKind::Unstable;
    // Tested first, because a run over the whole sweep has no point beside it, and the next two
    // branches index one.
    if (range.fromStart && range.toEnd)
        return Tr::tr("in tutto l'intervallo");
    if (range.fromStart) {
        const double edge = unstable ? StabilityEdge(curve.sweep.parameters, range.fTo, points[range.last + 1].f)
                                     : range.fTo;
        return (unstable ? Tr::tr("sotto %1") : Tr::tr("fino a %1")).arg(Hertz(edge, kEdgeDigits));
    }
    if (range.toEnd) {
        // The mirror case: the stable point now lies below the run, so the unstable argument is
        // the higher of the two. StabilityEdge does not mind which is higher.
        const double edge = unstable ? StabilityEdge(curve.sweep.parameters, range.fFrom, points[range.first - 1].f)
                                     : range.fFrom;
        return (unstable ? Tr::tr("sopra %1") : Tr::tr("da %1 in su")).arg(Hertz(edge, kEdgeDigits));
    }
    if (range.first == range.last)
        return Tr::tr("a %1").arg(Hertz(range.fFrom, kReadoutDigits));
    return Tr::tr("fra %1 e %2").arg(Hertz(range.fFrom, kReadoutDigits), Hertz(range.fTo, kReadoutDigits));
}

QString RangesText(const ResonanceCurve& curve, const std::vector<FaultedRange>& ranges)
{
    QStringList parts;
    for (const FaultedRange& range : ranges) {
        const QString place = RangePlace(curve, range);
        parts << (range.kind == FaultKind::Unstable
                      ? Tr::tr("instabile con N = %1 %2").arg(curve.sweep.parameters.N).arg(place)
                      : Tr::tr("%1: %2").arg(place, QString::fromStdString(range.message)));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

std::optional<ResonanceCurve> ComputeResonanceCurve(const WorkRunner& run, const ParameterTexts& texts,
                                                    const ResonanceRange& range, unsigned workers)
{
    std::optional<ResonanceCurve> curve;
    // The task fills the local curve by reference, so it has to be done when run returns. If the
    // work stops before the assignment, curve stays empty and the caller gets nothing.
    run([&](const ProgressCallback& progress) {
        curve = AnalyseCurve(SweepResonanceCurve(texts, range, workers, progress));
    });
    return curve;
}

ResonanceSweep SweepResonanceCurve(const ParameterTexts& texts, const ResonanceRange& range, unsigned workers,
                                   const ProgressCallback& progress)
{
    const CircuitParameters parameters = ReadCircuitParameters(texts);
    // The step itself is dropped: only its checks are wanted, before the range function is called.
    static_cast<void>(ComputeTimeStep(parameters)); // f = 0 and N = 0 fault here, as in every command
    const LogSpacedRange asked = range(ComputeResonance(parameters));
    return RunRefinedResonanceSweep(parameters, asked, kResonanceDrawnPoints, workers, progress);
}

ResonanceCurve AnalyseCurve(ResonanceSweep sweep)
{
    // Analysed before the move below, while the sweep is still whole.
    ResonanceAnalysis analysis = AnalyseResonance(sweep);
    return {std::move(sweep), std::move(analysis), {}};
}

bool WriteResonanceCsv(const ResonanceCurve& curve, QIODevice& device, QString& reason, CsvDialect dialect)
{
    std::string text = ResonanceCsvText(curve.sweep, curve.measured);
    if (dialect != CsvDialect::Plain)
        text = ToCsvDialect(text, dialect);
    // A partial write fails too, not only the -1 of an error.
    if (device.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        reason = device.errorString();
        return false;
    }
    return true;
}

bool ExportResonanceCsv(const ResonanceCurve& curve, QWidget* parent, const QByteArray& path, CsvDialect dialect)
{
    return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
               return WriteResonanceCsv(curve, device, reason, dialect);
           }) == WriteOutcome::Written;
}

QString MissingPointsNote(const ResonanceCurve& curve)
{
    // An empty list joins to an empty text, which callers read as no note.
    QStringList parts;
    if (!curve.analysis.simulatedFaults.empty())
        parts << Tr::tr("Punti simulati mancanti: %1.").arg(RangesText(curve, curve.analysis.simulatedFaults));
    if (!curve.analysis.exactFaults.empty())
        parts << Tr::tr("Punti esatti mancanti: %1.").arg(RangesText(curve, curve.analysis.exactFaults));
    // A range told by its fault's own message already ends with its full stop.
    for (QString& part : parts)
        if (part.endsWith(QStringLiteral("..")))
            part.chop(1);
    return parts.join(QLatin1Char(' '));
}

} // namespace rlc
