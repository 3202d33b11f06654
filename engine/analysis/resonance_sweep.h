#pragma once

// The resonance curve: the steady-state peak current at many frequencies, computed on worker threads, and what is
// measured on it.

#include "core/circuit_parameters.h"
#include "analysis/refined_curve.h"
#include "core/fault.h"
#include "simulation/period_cycle.h"
#include "simulation/period_stepper.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rlc {

/// What stopped one computation of a sweep point: the fault's kind and its whole message.
struct PointFault {
    FaultKind kind = FaultKind::Overflow;
    std::string message;

    bool operator==(const PointFault&) const = default;
};

/// One frequency of a resonance curve with its three peak currents.
struct SweepPoint {
    double f = 0.0;                           // Hz
    std::optional<double> simulated;          // A: what a compute command at f prints; empty where it faults
    std::optional<PointFault> simulatedFault; // why `simulated` is empty
    std::optional<double> exact;              // A: the circuit's steady-state peak; empty where it has none
    std::optional<PointFault> exactFault;     // why `exact` is empty
    double firstHarmonic = 0.0;               // A: |2E/(πR)| / √(1 + Qris² (f/fris − fris/f)²)

    bool operator==(const SweepPoint&) const = default;
};

/// A resonance curve: the parameters it was computed for (f is the main window's), their figures, the points by rising f.
struct ResonanceSweep {
    CircuitParameters parameters;
    ResonanceFigures resonance;
    std::vector<SweepPoint> points;
    std::vector<SweepPoint> addedPoints{}; // simulated at each refined maximum of the exact curve, by rising f
    std::vector<CurvePoint> exactCurve{};  // the exact curve as drawn, its maxima refined; empty: drawn from the points
    std::vector<CurvePoint> exactMaxima{}; // its refined local maxima, by rising f
};

/// Returns the workers a sweep uses by default: one per hardware thread, at least one.
unsigned DefaultWorkerCount() noexcept;

/// The bytes a curve of `count` points holds at once: each point's frequency and SweepPoint, and the three curves' points
/// a drawing of it makes.
std::uint64_t SweepPointsBytes(std::uint64_t count) noexcept;

/// Raises OutOfMemory, before anything of the curve is allocated, where SweepPointsBytes(count) would not fit.
void CheckSweepPointsMemory(std::uint64_t count);

/// A curve's range: `count` frequencies from `from` to `to` evenly spaced in log f, once its bounds, count and memory
/// have been checked, before any of its points is made.
struct LogSpacedRange {
    double from = 0.0;    // Hz
    double to = 0.0;      // Hz
    std::int32_t count = 0;
};

/// Returns the range of `count` frequencies from `from` to `to`, raising a Fault for bounds not 0 < from < to or
/// count < 2, and CheckSweepPointsMemory's; nothing of its points is allocated.
LogSpacedRange CheckLogSpacedRange(double from, double to, std::int32_t count);

/// Makes a range's frequencies one at a time, in order, each with the bits LogSpacedFrequencies gives it, so that a
/// list of them can be built where its maker can still hear a cancel.
class LogSpacedWalk {
public:
    /// Starts before the range's first frequency.
    explicit LogSpacedWalk(const LogSpacedRange& range);

    /// Returns the next frequency, `from` first and `to` last; called no more than the range's count of times.
    double Next();

private:
    LogSpacedRange m_range;
    double m_logFrom, m_span, m_last; // ln from, ln to − ln from, count − 1
    std::int32_t m_k = 0;
    double m_previous = 0.0;
};

/// Returns the range's frequencies, both bounds exactly, each no lower than the one before.
std::vector<double> LogSpacedFrequencies(const LogSpacedRange& range);

/// Returns LogSpacedFrequencies of CheckLogSpacedRange(from, to, count): its faults come before the list is made.
std::vector<double> LogSpacedFrequencies(double from, double to, std::int32_t count);

/// Computes each point as a compute command at its f would (ComputeTimeStep, then RunSteadyState with E, R, C, L, N and NP),
/// on `workers` threads with the same bits for any count; progress is told the points done, always on the calling thread.
/// Raises before any point starts the Fault of ComputeResonance (which no f changes, so every compute command would raise it),
/// an InvalidArgument Fault for frequencies not positive, finite and rising, and an OutOfMemory Fault when every worker's
/// buffers and the points together would not fit; a point's own Fault is kept in it and the sweep goes on; a cancel raises
/// Cancelled within a tenth of a second and returns nothing.
ResonanceSweep RunResonanceSweep(const CircuitParameters& parameters, std::span<const double> frequencies,
                                 unsigned workers = DefaultWorkerCount(), const ProgressCallback& progress = {});

/// An edge of the exact curve's half-power band.
struct BandEdge {
    std::optional<double> f;  // Hz; empty where it is not within the sweep's range
    bool beyondRange = false; // it lies outside the range: the curve is above the level up to the range's end, or
                              // the maximum itself lies past it
    bool aboveRange = false;  // outside the range, above its highest f (else below its lowest)
};

/// A sub-resonance: a local maximum of the exact curve near fris / harmonic, where that odd harmonic of the square wave meets fris.
struct SubResonance {
    std::int32_t harmonic = 0; // 3, 5, 7, ...
    double f = 0.0;            // Hz
    double exact = 0.0;        // A
};

/// Consecutive points whose peak faulted with one kind of fault.
struct FaultedRange {
    std::size_t first = 0, last = 0; // indices of its first and last points
    double fFrom = 0.0, fTo = 0.0;   // Hz: the frequencies of those points
    FaultKind kind = FaultKind::Overflow;
    std::string message;             // the first point's
    bool fromStart = false;          // it begins at the first point of the sweep
    bool toEnd = false;              // it ends at the last point of the sweep
};

/// What the window and the command line tell of a resonance curve.
struct ResonanceAnalysis {
    std::optional<double> fPeak;     // Hz: the exact curve's maximum near fris, inside the range or not; empty where
                                     // the circuit has no steady state there
    std::optional<double> exactPeak; // A: the exact peak there
    BandEdge f1, f2;                 // where the exact peak falls to exactPeak / √2, below and above fPeak
    std::optional<double> measuredQ; // fris / (f2 − f1), where both edges are within the range
    std::vector<SubResonance> subResonances;  // by rising harmonic
    std::vector<FaultedRange> simulatedFaults; // by rising f
    std::vector<FaultedRange> exactFaults;     // by rising f
};

/// Finds the exact curve's maximum between fris / 2 and 2 fris (evaluated there, whatever the sweep's range), its
/// half-power band by bisection on the exact peak (an edge outside the range said to be so), the measured Q, the
/// sub-resonances and the faulted ranges of a sweep.
ResonanceAnalysis AnalyseResonance(const ResonanceSweep& sweep);

namespace detail {

/// RunResonanceSweep with the stepping of several points side by side in one loop allowed (where each worker has two or
/// more) or not, and with each side-by-side point remembering up to `rememberedStates` period-start states to find its
/// first repeat (0: Brent's method alone, which finds it later), for measuring them.
ResonanceSweep RunResonanceSweep(const CircuitParameters& parameters, std::span<const double> frequencies,
                                 unsigned workers, const ProgressCallback& progress, bool sideBySide,
                                 std::int64_t rememberedStates = PeriodCycleFinder::kMaxRemembered);

} // namespace detail

} // namespace rlc
