/*
 * Computes what the plot tools lay over a graph: exact-solution polylines, axis numbers, peaks,
 * colours and the sentences that describe them. The exact current is sampled into a buffer one
 * slot at a time, then reduced to pixels with the same geometry and peaks as the drawn trace. Axis
 * numbers go from the view's edges to seconds and amperes, are rounded there, and are mapped back
 * to pixels. The text functions only assemble strings, while FirstSampleAsCircuit alone changes
 * the buffers, and only for its lifetime.
 */
#include "view/plot_tools.h"

#include "core/fault.h"
#include "core/memory_guard.h"
#include "core/number_text.h"
#include "core/peak_search.h"
#include "simulation/period_log.h"
#include "view/figure_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace rlc {

namespace {

constexpr int kTimeNumbers = 6;    // about this many numbered steps across the view
constexpr int kCurrentNumbers = 8; // and up it

} // namespace

Rgb QuantityColour(SampleColumn column)
{
    switch (column) {
    case SampleColumn::iserie: return {255, 0, 0};
    case SampleColumn::vC: return {0, 130, 0};
    case SampleColumn::vL: return {150, 0, 210};
    case SampleColumn::e: return {90, 90, 90};
    }
    // Reached only by a value outside the enumeration, which gets iserie's colour;
    // QuantityColourName falls back the same way, so colour and name still agree.
    return {255, 0, 0};
}

std::string QuantityColourName(SampleColumn column)
{
    switch (column) {
    case SampleColumn::iserie: return "rossa";
    case SampleColumn::vC: return "verde";
    case SampleColumn::vL: return "viola";
    case SampleColumn::e: return "grigia";
    }
    return "rossa";
}

// The initialisers save vC and vL before the body overwrites them, and read element 1 even when N
// is below 1, so the buffers must have it. Only a reference is kept: the buffers must outlive this
// object, and a period loaded into them meanwhile would have its sample 1 overwritten by the
// destructor.
FirstSampleAsCircuit::FirstSampleAsCircuit(SampleBuffers& buffers, std::int32_t N, double R,
                                           std::optional<std::pair<double, double>> start)
    : m_buffers(buffers), m_vC(buffers.vC()[1]), m_vL(buffers.vL()[1]), m_active(N >= 1)
{
    if (!m_active)
        return;
    // Both values are worked out before either is stored, because CircuitSample is given the same
    // buffers that are about to change.
    const SampleValues first = CircuitSample(buffers, 1, R, start);
    buffers.vC()[1] = first.vC;
    buffers.vL()[1] = first.vL;
}

FirstSampleAsCircuit::~FirstSampleAsCircuit()
{
    if (!m_active)
        return;
    m_buffers.vC()[1] = m_vC;
    m_buffers.vL()[1] = m_vL;
}

QuantityValues PeriodPeaksOf(const SampleBuffers& buffers, std::int32_t N, double iseriePeak)
{
    QuantityValues peaks{};
    for (const SampleColumn c : kSampleColumns) {
        const std::span<const double> v = buffers.column(c);
        // The end is the smaller of N and the column's last index; an empty column gives -1, and
        // its peak stays 0.
        const std::int64_t last = std::min<std::int64_t>(N, std::ssize(v) - 1);
        if (last >= 1)
            peaks[static_cast<std::size_t>(c)] =
                PeakMagnitude(1, last, [&](std::int64_t j) { return v[static_cast<std::size_t>(j)]; });
    }
    // Replaces the value the loop found, so that the peak reported for iserie is the very one its
    // trace is scaled by.
    peaks[static_cast<std::size_t>(SampleColumn::iserie)] = iseriePeak;
    return peaks;
}

// A steady state uses neither N nor k, since one period stands for all of them. A transient fills
// elements 0 to N from period k and any further ones from period k + 1.
void SampleExactCurrent(const ExactSolution& exact, bool transient, double dt, std::int32_t N, std::int32_t k,
                        std::span<double> iserie)
{
    if (!transient) {
        exact.StepSteadyStateCurrent(dt, iserie);
        return;
    }
    const auto samples = static_cast<std::size_t>(std::max(N, 0));
    // With N = 100 and 102 elements, the first 101 come from period k, and element 101 is taken
    // 1·dt into period k + 1.
    const std::size_t within = std::min(iserie.size(), samples + 1);
    exact.StepTransientCurrent(k, dt, iserie.first(within));
    for (std::size_t m = within; m < iserie.size(); ++m)
        iserie[m] = exact.TransientAt(std::int64_t{k} + 1, static_cast<double>(m - samples) * dt).iserie;
}

std::vector<Polyline> ExactSlotPolylines(const CircuitParameters& p, double dt, bool transient,
                                         std::span<const double> slotPeaks, const TraceGeometry& geometry,
                                         std::int32_t fromSlot)
{
    std::vector<Polyline> polylines;
    const std::int32_t N = p.N;
    if (slotPeaks.empty() || N < 1)
        return polylines;
    const PlotScale scale{.N = p.N, .NP = p.NP, .f = p.f};
    try {
        const ExactSolution exact(p);
        // Samples 0 to N + 1, one past the period's end. N is widened before the addition, so a
        // large N cannot overflow 32 bits.
        const auto count = static_cast<std::size_t>(N) + 2;
        // Comes before the allocation, so that a size refused here ends in the outer catch with
        // nothing drawn.
        CheckMemory(count * sizeof(double), "per la soluzione esatta");
        std::vector<double> iserie(count);
        // One polyline set covers the whole steady-state graph, so only the first peak is read and
        // fromSlot has no effect.
        if (!transient) {
            SampleExactCurrent(exact, false, dt, N, 1, iserie);
            return SteadyStatePolylines(iserie, scale, slotPeaks.front(), geometry);
        }
        const auto drawnSlots = static_cast<std::int32_t>(slotPeaks.size());
        // Starting no lower than 1 keeps the k - 1 index within slotPeaks; a fromSlot beyond the
        // last slot yields an empty result. The one buffer is refilled for each slot.
        for (std::int32_t k = std::max(fromSlot, 1); k <= drawnSlots; ++k) {
            // The inner try confines a fault to its slot, so the later ones are still drawn.
            try {
                SampleExactCurrent(exact, true, dt, N, k, iserie);
                polylines.push_back(
                    SlotPolyline(iserie, scale, k, slotPeaks[static_cast<std::size_t>(k - 1)], geometry));
            } catch (const Fault&) {
                // A period whose exact current overflows, or whose scaled height cannot be drawn, is left out.
            }
        }
    } catch (const Fault&) {
        // No exact solution for this circuit (no steady state, f not positive), or no memory for it: nothing to show.
    }
    return polylines;
}

NumberedAxes ViewAxisNumbers(const PlotScale& scale, const TraceGeometry& geometry, double iPeak)
{
    NumberedAxes axes;
    const ViewWindow& v = geometry.view;
    // Each axis maps independently of the other, so callers pass 0 for the coordinate they ignore.
    const auto pixel = [&](double x, double y) { return UserToPixel({x, y}, geometry.width, geometry.height, v); };
    const RoundTicks times = RoundTicksIn(scale.Seconds(v.left), scale.Seconds(v.right), kTimeNumbers);
    const std::vector<std::string> timeTexts = RoundTickTexts(times.values, times.step, "s");
    axes.timeStep = times.step;
    for (std::size_t k = 0; k < times.values.size(); ++k)
        axes.numbers.push_back({.at = pixel(scale.XAt(times.values[k]), 0.0).x, .text = timeTexts[k], .vertical = false});
    // The time numbers are already in place here, and currentStep stays 0 to say that the current
    // axis has none.
    if (!(iPeak > 0.0))
        return axes;
    // In the whole view with a peak of 4 A the edges are -5 and 5 A; 10 / 8 = 1.25 rounds up to a
    // step of 2, giving numbers from -4 to 4.
    const RoundTicks currents = RoundTicksIn(YToCurrent(v.bottom, iPeak), YToCurrent(v.top, iPeak), kCurrentNumbers);
    const std::vector<std::string> currentTexts = RoundTickTexts(currents.values, currents.step, "A");
    axes.currentStep = currents.step;
    for (std::size_t k = 0; k < currents.values.size(); ++k)
        axes.numbers.push_back(
            {.at = pixel(0.0, CurrentToY(currents.values[k], iPeak)).y, .text = currentTexts[k], .vertical = true});
    return axes;
}

std::string ScaleLegendLine(bool commonScale)
{
    return commonScale ? "Scala comune: ogni periodo sul picco più alto" : "Scala di ogni periodo: il suo picco";
}

std::string TraceLegendLine(SampleColumn column, double peak, bool lastPeriodOnly)
{
    // The 40 is kPeakHeight written out in the text, as it is in ViewDescriptionNotes; a change to
    // the constant must reach both.
    return QuantityName(column) + ": 40 unità = " + FormatSi(peak, kOverlayDigits, QuantityUnit(column)) +
           (lastPeriodOnly ? " nell'ultimo periodo" : "");
}

// Each sentence ends with a space so that the next can follow directly; axes is appended as it is
// and must bring its own.
std::string ViewDescriptionNotes(std::span<const SampleColumn> shown, bool commonScaleDrawn, bool zoomed, bool cursorA,
                                 bool cursorB, const std::string& axes)
{
    std::string traces;
    for (const SampleColumn c : shown) {
        // The sentence lists what is drawn besides the current, so iserie is passed over; if it is
        // the only one shown, the sentence is left out.
        if (c == SampleColumn::iserie)
            continue;
        traces += (traces.empty() ? "" : ", ") + QuantityName(c) + " (linea " + QuantityColourName(c) + ")";
    }
    std::string notes;
    if (!traces.empty())
        notes += "Sono disegnate anche le tracce " + traces +
                 ", ognuna sul proprio picco sulle stesse 40 unità; la legenda in alto a destra dice quanto valgono. ";
    if (commonScaleDrawn)
        notes += "Scala comune: tutti i periodi sono sul picco più alto. ";
    if (zoomed)
        notes += "La vista è ingrandita, con gli assi numerati; 0 torna alla vista intera. ";
    notes += axes;
    if (cursorA && cursorB)
        notes += "I cursori A e B sono posti: il valore del grafico dà i loro tempi, i valori e le differenze. ";
    else if (cursorA || cursorB)
        notes += std::string("Il cursore ") + (cursorA ? "A" : "B") +
                 " è posto: il valore del grafico dà il suo tempo e i valori. ";
    return notes;
}

std::string TraceFigureLine(const std::string& legendLine, SampleColumn column)
{
    return legendLine + " (linea " + QuantityColourName(column) + ").";
}

std::string CursorFigureLine(const std::string& panelLine, bool cursorsOwn)
{
    return (cursorsOwn ? "Cursore " : "Fra i cursori, da A a B: ") + panelLine + ".";
}

std::string ZoomFigureLine(const PlotScale& scale, const ViewWindow& w)
{
    const auto seconds = [](double s) { return FormatSi(s, kOverlayDigits, "s"); };
    const auto units = [](double u) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", kOverlayDigits, u);
        return std::string(text);
    };
    std::string line = "Vista ingrandita: il tempo da " + seconds(scale.Seconds(w.left)) + " a " +
                       seconds(scale.Seconds(w.right)) + ", " +
                       seconds(scale.Seconds(w.right) - scale.Seconds(w.left)) + " della larghezza intera";
    // Exact comparison with the whole view's edges: a view zoomed in time alone keeps them and
    // says nothing about heights.
    if (w.bottom != 0.0 || w.top != kFullScale)
        line += "; l'altezza da " + units(w.bottom) + " a " + units(w.top) + " unità";
    return line + ".";
}

} // namespace rlc
