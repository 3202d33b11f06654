#pragma once

// What the plot's tools add to a graph, free of Qt, for the windows and the page alike: the quantities' colours, the
// period's first sample as the circuit has it, each period's peaks, the exact solution's polylines, the numbered
// axes' places and texts, the traces' legend and the description's sentences.

#include "core/circuit_parameters.h"
#include "core/sample_buffers.h"
#include "simulation/exact_solution.h"
#include "view/cursors.h"
#include "view/trace_reduction.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace rlc {

/// A colour's red, green and blue, 0 to 255 each.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    bool operator==(const Rgb&) const = default;
};

/// The colour each quantity is drawn in: iserie red, vC green, vL violet, e(t) grey.
Rgb QuantityColour(SampleColumn column);

/// The colour's name as the plot's description says it: "rossa", "verde", "viola", "grigia".
std::string QuantityColourName(SampleColumn column);

/// The dashed exact solution's colour.
inline constexpr Rgb kExactRgb{0, 112, 255};

/// Gives sample 1 of a period's buffers, for as long as it lives, the values the circuit has at that sample's time
/// (CircuitSample) in vC and vL, and puts the buffers' own back after: iserie, which the red trace draws, stays.
class FirstSampleAsCircuit {
public:
    /// Sets sample 1 of `buffers` from the period's start state `start`, or from its own samples without one.
    FirstSampleAsCircuit(SampleBuffers& buffers, std::int32_t N, double R, std::optional<std::pair<double, double>> start);
    ~FirstSampleAsCircuit();
    FirstSampleAsCircuit(const FirstSampleAsCircuit&) = delete;
    FirstSampleAsCircuit& operator=(const FirstSampleAsCircuit&) = delete;

private:
    SampleBuffers& m_buffers;
    double m_vC, m_vL;
    bool m_active;
};

/// Returns the largest magnitude of each quantity over samples 1 to N of a period's buffers, iserie's being
/// `iseriePeak`, the one its red trace is scaled by.
QuantityValues PeriodPeaksOf(const SampleBuffers& buffers, std::int32_t N, double iseriePeak);

/// Writes the circuit's exact current m·dt after the start of period k into element m of `iserie`: the steady state
/// for a steady-state graph, the run from rest for a transient one. Past N·dt a transient slot's samples belong to the
/// next period, which starts again at E.
void SampleExactCurrent(const ExactSolution& exact, bool transient, double dt, std::int32_t N, std::int32_t k,
                        std::span<double> iserie);

/// Returns the exact current over slots `fromSlot` to the last of `slotPeaks`, in pixels, each slot scaled by its
/// peak and reduced per pixel column as the red trace is; a slot whose exact current cannot be had gives nothing, and
/// a circuit without an exact solution nothing at all.
std::vector<Polyline> ExactSlotPolylines(const CircuitParameters& p, double dt, bool transient,
                                         std::span<const double> slotPeaks, const TraceGeometry& geometry,
                                         std::int32_t fromSlot = 1);

/// A number of a numbered axis in the view's pixels: at `at` along its axis (x for time, y for current), and its text.
struct AxisNumber {
    double at = 0.0;
    std::string text;
    bool vertical = false;
};

/// The numbered axes of a view: the numbers, the time axis's first, and the steps between them (0 where none).
struct NumberedAxes {
    std::vector<AxisNumber> numbers;
    double timeStep = 0.0;
    double currentStep = 0.0;
};

/// Returns numbers at round steps of the time and the current the geometry's view spans (about six across and eight
/// up), with one SI prefix on each axis; no current numbers without a positive `iPeak`, the current 40 units stand for.
NumberedAxes ViewAxisNumbers(const PlotScale& scale, const TraceGeometry& geometry, double iPeak);

/// Returns the legend's first line for a transient graph: whether every period is on the highest peak or its own.
std::string ScaleLegendLine(bool commonScale);

/// Returns a trace's legend line: "vC: 40 unità = 31.17 V", with " nell'ultimo periodo" where each period has its own.
std::string TraceLegendLine(SampleColumn column, double peak, bool lastPeriodOnly);

/// Returns what the plot's description adds for the view: the extra traces `shown` with their colours, the common
/// scale, the zoom, `axes` (the sentence on what the numbered axes span) and the cursors set.
std::string ViewDescriptionNotes(std::span<const SampleColumn> shown, bool commonScaleDrawn, bool zoomed, bool cursorA,
                                 bool cursorB, const std::string& axes = {});

/// Returns a figure's legend line for a trace of the view's legend: "vC: 40 unità = 31.17 V (linea verde).".
std::string TraceFigureLine(const std::string& legendLine, SampleColumn column);

/// Returns a figure's legend line for a line of the cursors' panel: a cursor's own ("Cursore A: ...") or, for the
/// differences, "Fra i cursori, da A a B: ...".
std::string CursorFigureLine(const std::string& panelLine, bool cursorsOwn);

/// Returns a zoomed figure's legend line: the time the view spans and, zoomed up or down, the heights it spans.
std::string ZoomFigureLine(const PlotScale& scale, const ViewWindow& view);

} // namespace rlc
