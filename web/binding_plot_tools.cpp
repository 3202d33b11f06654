// The plot window's tools as the page calls them, through embind: the traces of vC, vL and e(t) and the exact
// solution for the graph drawn last, the common scale, the numbered axes, the legend and description lines of the
// view, and the figure's layout with the page's font measures, from the view library as the desktop has them.

#include "core/fault.h"
#include "simulation/period_log.h"
#include "view/cursors.h"
#include "view/figure_layout.h"
#include "view/figure_texts.h"
#include "view/plot_tools.h"
#include "view/trace_reduction.h"
#include "binding_values.h"
#include "drawn_samples.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using emscripten::val;
using rlc_web::BoxObject;
using rlc::SampleColumn;

// Turns the samples of the graph drawn last, and the page's toggles, into plain JavaScript objects
// the page can draw. PlotTools takes the shared samples from rlc_web::Drawn(), gets one current
// peak per slot, and runs the periods through ForEachPeriod: first for common peaks, then for
// polylines, then for the legend's latest peaks. The layout functions do not touch those samples:
// they work from what the page passes in and from its font measures, wrapped in PageMetrics.
// FigureLayout reads timeStep, currentStep and commonPeak under the names PlotTools returns them
// by, so both sides must change together.
constexpr SampleColumn kExtraTraces[] = {SampleColumn::vC, SampleColumn::vL, SampleColumn::e};

// Gives a quantity's place in rlc::QuantityValues, so the enumerator values have to match the
// order in which PeriodPeaksOf fills that array.
std::size_t Index(SampleColumn c) { return static_cast<std::size_t>(c); }

val RgbArray(const rlc::Rgb& c)
{
    val a = val::array();
    a.call<void>("push", c.red);
    a.call<void>("push", c.green);
    a.call<void>("push", c.blue);
    return a;
}

// The quantities a view shows, iserie first, from { vC, vL, e } of the page's toggles.
std::vector<SampleColumn> ShownOf(const val& traces)
{
    // Since iserie is put in unconditionally, a size above 1 means that at least one extra trace
    // is on; PlotTools relies on this for its legend.
    std::vector<SampleColumn> shown{SampleColumn::iserie};
    // Paired by position with kExtraTraces: reorder or extend both together, along with the loop's
    // bound of 3.
    const char* names[] = {"vC", "vL", "e"};
    // The undefined and null tests come before the indexing, because reading a property of either
    // would throw in JavaScript. Without a toggles object the result is iserie alone.
    for (std::size_t n = 0; n < 3; ++n)
        if (!traces.isUndefined() && !traces.isNull() && traces[names[n]].as<bool>())
            shown.push_back(kExtraTraces[n]);
    return shown;
}

// Gives one current peak per slot, with period k at index k - 1. A steady state has a single entry
// whatever the number of slots drawn, and an empty result means there is nothing to draw, which
// PlotTools tests before it reads any element.
std::vector<double> SlotPeaksOf(const rlc_web::DrawnSamples& d)
{
    if (!d.transient)
        return d.buffers.size() > 0 ? std::vector<double>{d.peak} : std::vector<double>{};
    // The span looks into the log's own storage; the return copies it, so the caller's peaks do
    // not depend on the log afterwards.
    const std::span<const double> peaks = d.log.peaks();
    return {peaks.begin(), peaks.end()};
}

// Hands each period from `first` to `last` to `period` with its first sample as the circuit has it, as the windows'
// traces take them: a steady state's one period for every slot, a transient's run again from its start.
template <class Period>
void ForEachPeriod(rlc_web::DrawnSamples& d, std::int32_t first, std::int32_t last, const Period& period)
{
    const std::int32_t N = d.parameters.N;
    const double R = d.parameters.R;
    // A steady state ignores `first` and `last` and calls back once with k = 1, which matches the
    // single entry SlotPeaksOf gives it.
    if (!d.transient) {
        // `circuit` is not used by name, but it must stay a named local: its lifetime has to cover
        // the callback, and a temporary would be gone before `period` runs.
        const rlc::FirstSampleAsCircuit circuit(d.buffers, N, R, std::nullopt);
        period(1, d.buffers);
        return;
    }
    // Trims the range to the logged periods and skips the replay when nothing is left. With 5
    // periods, 3 to 9 becomes 3 to 5, and 6 to 9 calls nothing. `first` is not trimmed, so callers
    // pass at least 1.
    last = std::min(last, d.log.periods());
    if (first > last)
        return;
    // These buffers belong to this call, so a callback must take what it needs from them before it
    // returns and keep no reference or span to them.
    rlc::SampleBuffers buffers;
    rlc::ReplayPeriods(d.parameters, d.dt, d.log, first, last, buffers,
                       [&](std::int32_t k, const rlc::SampleBuffers&) {
                           const rlc::FirstSampleAsCircuit circuit(buffers, N, R, d.log.StartState(k));
                           period(k, buffers);
                       });
}

// The tools' lines for the graph drawn last and the view of `geometry`: `options` { traces: { vC, vL, e },
// commonScale, exact, numbered }. Returns { ok, replaces, traces: [{ name, colour, dashed, lines }], legend:
// [{ colour, text }], numbers: [{ at, text, vertical }], timeStep, currentStep, figureLines, notes }.
val PlotTools(const val& geometry, const val& options)
{
    // A reference to the shared samples, not a copy; ForEachPeriod takes it as non-const.
    rlc_web::DrawnSamples& d = rlc_web::Drawn();
    const rlc::TraceGeometry area = rlc_web::GeometryOf(geometry);
    const std::vector<SampleColumn> shown = ShownOf(options["traces"]);
    const std::vector<double> slotPeaks = SlotPeaksOf(d);
    val r = val::object();
    r.set("ok", true);
    val traces = val::array(), legend = val::array(), numbers = val::array(), figureLines = val::array();
    // The arrays go into the result while still empty. A val is a handle to the JavaScript object,
    // so later pushes show up in `r`, and the early return and the caught fault both still hand
    // back every list.
    r.set("traces", traces);
    r.set("legend", legend);
    r.set("numbers", numbers);
    r.set("figureLines", figureLines);
    r.set("replaces", false);
    // Also protects max_element and back() below from an empty vector. This early result has no
    // timeStep, currentStep or commonPeak, so the page sees them as undefined.
    if (slotPeaks.empty() || d.parameters.N < 1)
        return r;
    const rlc::PlotScale scale{.N = d.parameters.N, .NP = d.parameters.NP, .f = d.parameters.f};
    const bool whole = area.view.whole();
    // A common scale needs several periods to compare, so the option has no effect on a steady
    // state.
    const bool common = d.transient && options["commonScale"].as<bool>();
    // When zoomed or on a common scale, the curve of iserie itself is returned among the traces;
    // otherwise the list holds just the extra quantities and the exact solution.
    const bool replaces = !whole || common;
    const bool exact = options["exact"].as<bool>();
    r.set("replaces", replaces);
    // The current peak behind the axis numbers. For slot peaks 2, 5 and 3 it is 5 on the common
    // scale and 3, the last slot's, without it.
    const double iPeak = common ? *std::max_element(slotPeaks.begin(), slotPeaks.end()) : slotPeaks.back();
    const auto slots = static_cast<std::int32_t>(slotPeaks.size());
    try {
        rlc::QuantityValues commonPeaks{}, latest{};
        // This pass must finish before any polyline is made, since an early period's height
        // depends on the peaks of later ones. The peaks start from zero and grow by maximum,
        // quantity by quantity.
        if (common)
            ForEachPeriod(d, 1, slots, [&](std::int32_t k, const rlc::SampleBuffers& buffers) {
                const rlc::QuantityValues own =
                    rlc::PeriodPeaksOf(buffers, scale.N, slotPeaks[static_cast<std::size_t>(k - 1)]);
                for (std::size_t c = 0; c < own.size(); ++c)
                    commonPeaks[c] = std::max(commonPeaks[c], own[c]);
            });
        // From here on `drawnColumns` and `lines` run in parallel: entry t of one belongs to entry
        // t of the other.
        std::vector<SampleColumn> drawnColumns;
        for (const SampleColumn c : shown)
            if (c != SampleColumn::iserie || replaces)
                drawnColumns.push_back(c);
        std::vector<val> lines;
        for (std::size_t t = 0; t < drawnColumns.size(); ++t)
            lines.push_back(val::array());
        const auto [first, last] =
            whole ? std::pair<std::int32_t, std::int32_t>{1, slots} : rlc::SlotsInView(scale, area.view);
        // A period's polylines of quantity c: a steady state's in every slot, a transient's in its own.
        const auto polylines = [&](const rlc::SampleBuffers& buffers, std::int32_t k, SampleColumn c, double peak) {
            const std::span<const double> values = buffers.column(c);
            // A steady state gives a list of polylines from its one period, while a transient
            // gives one polyline for slot k, wrapped in a vector below so that both cases return
            // the same type.
            if (!d.transient)
                return whole ? rlc::SteadyStatePolylines(values, scale, peak, area)
                             : rlc::SteadyStateViewPolylines(values, scale, peak, area);
            return std::vector<rlc::Polyline>{whole ? rlc::SlotPolyline(values, scale, k, peak, area)
                                                    : rlc::SlotViewPolyline(values, scale, k, peak, area)};
        };
        // The slots in view may reach past the drawn ones, so a transient's are cut to 1..slots: a
        // view over 0 to 7 with 5 slots draws 1 to 5. This also keeps the index k - 1 within
        // slotPeaks.
        ForEachPeriod(d, d.transient ? std::max(first, 1) : 1, d.transient ? std::min(last, slots) : 1,
                      [&](std::int32_t k, const rlc::SampleBuffers& buffers) {
                          const rlc::QuantityValues own =
                              rlc::PeriodPeaksOf(buffers, scale.N, slotPeaks[static_cast<std::size_t>(k - 1)]);
                          for (std::size_t t = 0; t < drawnColumns.size(); ++t) {
                              const SampleColumn c = drawnColumns[t];
                              // On the common scale every slot shares one peak per quantity, so
                              // heights compare across slots; otherwise each period is scaled to
                              // its own.
                              const double peak = common ? commonPeaks[Index(c)] : own[Index(c)];
                              for (const rlc::Polyline& p : polylines(buffers, k, c, peak))
                                  lines[t].call<void>("push", rlc_web::FlatPoints(p));
                          }
                      });
        // A separate pass for the last period, because the legend quotes its peaks even when the
        // zoomed view leaves that slot out.
        ForEachPeriod(d, slots, slots, [&](std::int32_t k, const rlc::SampleBuffers& buffers) {
            latest = rlc::PeriodPeaksOf(buffers, scale.N, slotPeaks[static_cast<std::size_t>(k - 1)]);
        });
        // The traces are pushed once all their polylines exist, so a Fault in the passes above
        // leaves the list empty rather than half filled.
        for (std::size_t t = 0; t < drawnColumns.size(); ++t) {
            val trace = val::object();
            trace.set("name", rlc::QuantityName(drawnColumns[t]));
            trace.set("colour", RgbArray(rlc::QuantityColour(drawnColumns[t])));
            trace.set("dashed", false);
            trace.set("lines", lines[t]);
            traces.call<void>("push", trace);
        }
        if (exact) {
            // The exact solution takes one peak per slot, so the common scale is given by
            // repeating it: 2, 5, 3 becomes 5, 5, 5, and the curve lines up with the simulated
            // one.
            std::vector<double> scaled = slotPeaks;
            if (common)
                std::fill(scaled.begin(), scaled.end(), iPeak);
            val exactLines = val::array();
            for (const rlc::Polyline& p : rlc::ExactSlotPolylines(d.parameters, d.dt, d.transient, scaled, area))
                exactLines.call<void>("push", rlc_web::FlatPoints(p));
            val trace = val::object();
            trace.set("name", std::string("esatta"));
            trace.set("colour", RgbArray(rlc::kExactRgb));
            trace.set("dashed", true);
            trace.set("lines", exactLines);
            traces.call<void>("push", trace);
        }
        const bool anyTrace = shown.size() > 1;
        if (anyTrace || common) {
            // The line naming the scale belongs to no trace, hence its null colour.
            if (d.transient) {
                val line = val::object();
                line.set("colour", val::null());
                line.set("text", rlc::ScaleLegendLine(common));
                legend.call<void>("push", line);
            }
            for (const SampleColumn c : shown) {
                // The quoted peak must be the one the curves are scaled by: the common one, or the
                // last period's when each slot has its own. The flag passed on the next line tells
                // a transient's second case apart.
                const double peak = common ? commonPeaks[Index(c)] : latest[Index(c)];
                const std::string text = rlc::TraceLegendLine(c, peak, d.transient && !common);
                val line = val::object();
                line.set("colour", RgbArray(rlc::QuantityColour(c)));
                line.set("text", text);
                legend.call<void>("push", line);
                figureLines.call<void>("push", rlc::TraceFigureLine(text, c));
            }
        }
    } catch (const rlc::Fault&) {
        // Samples that cannot be had again or heights that cannot be drawn: no lines for them, as in the windows.
    }
    // Placed after the try block, so a zoomed view keeps its description and axis numbers even
    // when its traces could not be made.
    if (!whole)
        figureLines.call<void>("push", rlc::ZoomFigureLine(scale, area.view));
    // A zoomed view is numbered whatever the option says. The two steps are set just here;
    // FigureLayout reads their absence as zero.
    if (options["numbered"].as<bool>() || !whole) {
        const rlc::NumberedAxes axes = rlc::ViewAxisNumbers(scale, area, iPeak);
        for (const rlc::AxisNumber& n : axes.numbers) {
            val number = val::object();
            number.set("at", n.at);
            number.set("text", n.text);
            number.set("vertical", n.vertical);
            numbers.call<void>("push", number);
        }
        r.set("timeStep", axes.timeStep);
        r.set("currentStep", axes.currentStep);
    }
    r.set("commonPeak", common ? val(iPeak) : val::null());
    return r;
}

// What the plot's description adds for the view: { traces: { vC, vL, e }, commonScaleDrawn, zoomed, cursorA, cursorB }.
std::string ViewNotes(const val& options)
{
    const std::vector<SampleColumn> shown = ShownOf(options["traces"]);
    return rlc::ViewDescriptionNotes(shown, options["commonScaleDrawn"].as<bool>(), options["zoomed"].as<bool>(),
                                     options["cursorA"].as<bool>(), options["cursorB"].as<bool>());
}

// The page's font measures: `measure` { advance(text), height, lineSpacing } from the canvas.
class PageMetrics final : public rlc::FigureTextMetrics {
public:
    // Height and line spacing are read once, whereas each text's advance calls back into the page,
    // so the canvas must keep the same font until the layout is done.
    explicit PageMetrics(const val& measure)
        : m_measure(measure), m_height(measure["height"].as<double>()), m_spacing(measure["lineSpacing"].as<double>())
    {
    }
    double Advance(const std::string& text) const override { return m_measure.call<double>("advance", text); }
    double Height() const override { return m_height; }
    double LineSpacing() const override { return m_spacing; }

private:
    val m_measure;
    double m_height, m_spacing;
};

// Expects a real array: callers test for undefined first, since reading its length would otherwise
// throw.
std::vector<rlc::FigureMark> MarksOf(const val& marks)
{
    std::vector<rlc::FigureMark> out;
    const auto count = marks["length"].as<unsigned>();
    for (unsigned k = 0; k < count; ++k)
        out.push_back({marks[k]["units"].as<double>(), marks[k]["text"].as<std::string>()});
    return out;
}

// The figure's layout for `figure` { plotWidth, plotHeight, description, slotPeaks, exact, commonPeak, legendLines,
// timeMarks, currentMarks (in plot units, where numbered at round steps), timeStep, currentStep } with the page's
// font `measure`: { width, height, plot, marks: [{ box, text }], outerTicks: [[x1, y1, x2, y2]], legend, legendBox }.
val FigureLayout(const val& figure, const val& measure)
{
    const PageMetrics metrics(measure);
    const std::vector<double> peaks = emscripten::convertJSArrayToNumberVector<double>(figure["slotPeaks"]);
    const val description = figure["description"];
    // A missing step becomes 0, which means the axis is not numbered at round steps.
    const double timeStep = figure["timeStep"].isUndefined() ? 0.0 : figure["timeStep"].as<double>();
    const double currentStep = figure["currentStep"].isUndefined() ? 0.0 : figure["currentStep"].as<double>();
    const std::optional<double> commonPeak =
        figure["commonPeak"].isNull() || figure["commonPeak"].isUndefined() ? std::nullopt
                                                                             : std::optional(figure["commonPeak"].as<double>());
    rlc::FigureContent content{.plotWidth = figure["plotWidth"].as<double>(),
                               .plotHeight = figure["plotHeight"].as<double>(),
                               .times = {}, .currents = {}, .roundTimeSteps = timeStep > 0.0,
                               .roundCurrentSteps = currentStep > 0.0, .legend = {}};
    // With no slot peaks the description's fields are not read, so the page may leave it out; the
    // marks stay empty and the legend is the one for an empty graph.
    if (peaks.empty()) {
        content.legend = rlc::FigureLegend(rlc::GraphTexts{}, false);
    } else {
        const val p = description["parameters"];
        const rlc::CircuitParameters parameters{.E = p["E"].as<double>(), .R = p["R"].as<double>(),
                                                .C = p["C"].as<double>(), .L = p["L"].as<double>(),
                                                .f = p["f"].as<double>(), .N = p["N"].as<std::int32_t>(),
                                                .NP = p["NP"].as<std::int32_t>()};
        const bool transient = description["transient"].as<bool>();
        const rlc::GraphTexts texts{.caption = description["caption"].as<std::string>(), .parameters = parameters,
                                    .dt = p["dt"].as<double>(), .transient = transient, .slotPeaks = peaks};
        std::optional<rlc::AxisSteps> steps;
        // The time step alone decides whether both steps go to the legend, as PlotTools sets the
        // two together.
        if (timeStep > 0.0)
            steps = rlc::AxisSteps{.seconds = timeStep, .amperes = currentStep};
        content.legend = rlc::FigureLegend(texts, figure["exact"].as<bool>(), commonPeak, steps);
        // The page's extra lines follow the standard legend and must be in place before
        // LayOutFigure.
        const val extra = figure["legendLines"];
        if (!extra.isUndefined())
            for (unsigned k = 0; k < extra["length"].as<unsigned>(); ++k)
                content.legend.push_back(extra[k].as<std::string>());
        const std::vector<rlc::FigureMark> times = figure["timeMarks"].isUndefined() ? std::vector<rlc::FigureMark>{}
                                                                                     : MarksOf(figure["timeMarks"]);
        const std::vector<rlc::FigureMark> currents =
            figure["currentMarks"].isUndefined() ? std::vector<rlc::FigureMark>{} : MarksOf(figure["currentMarks"]);
        const rlc::PlotScale scale{.N = parameters.N, .NP = parameters.NP, .f = parameters.f};
        // Marks from the page take precedence; an absent or empty list falls back to those of the
        // whole view.
        content.times = !times.empty() ? times : rlc::WholeViewTimeMarks(scale);
        // front() is valid because this branch has at least one peak. With peaks 2, 5, 3 the marks
        // use 2, or 5 when that is passed as the common peak.
        content.currents = !currents.empty() ? currents
                                             : rlc::WholeViewCurrentMarks(commonPeak.value_or(peaks.front()),
                                                                          transient && !commonPeak);
    }
    const rlc::FigureLayout layout = rlc::LayOutFigure(content, metrics);
    val r = val::object();
    r.set("width", layout.width);
    r.set("height", layout.height);
    r.set("plot", BoxObject(rlc::FigureBox{static_cast<double>(layout.plotLeft), static_cast<double>(layout.plotTop),
                             static_cast<double>(layout.plotWidth), static_cast<double>(layout.plotHeight)}));
    val marks = val::array();
    for (const rlc::FigureLabel& m : layout.marks) {
        val mark = val::object();
        mark.set("box", BoxObject(m.box));
        mark.set("text", m.text);
        marks.call<void>("push", mark);
    }
    r.set("marks", marks);
    val ticks = val::array();
    for (const auto& [from, to] : layout.outerTicks) {
        val t = val::array();
        for (const double c : {from.x, from.y, to.x, to.y})
            t.call<void>("push", c);
        ticks.call<void>("push", t);
    }
    r.set("outerTicks", ticks);
    r.set("legend", layout.legend);
    r.set("legendBox", BoxObject(layout.legendBox));
    return r;
}

// The cursors' panel for the quantities the view shows, { vC, vL, e } of the toggles besides iserie.
val CursorPanelShown(const val& a, const val& b, const val& traces)
{
    val lines = val::array();
    for (const std::string& line : rlc::CursorPanelTexts(rlc_web::ReadingOf(a), rlc_web::ReadingOf(b), ShownOf(traces)))
        lines.call<void>("push", line);
    return lines;
}

// The heading of a study's `title` and `notes` across a figure `width` wide, with the page's measures of the title's
// font and the notes': { height, title, notes } (boxes).
val FigureHeading(const std::string& title, const std::string& notes, int width, const val& titleMeasure,
                  const val& notesMeasure)
{
    // Both metrics are temporaries that last until this statement ends, long enough for the layout
    // to measure with them.
    const rlc::HeadingLayout heading =
        rlc::LayOutHeading(title, notes, width, PageMetrics(titleMeasure), PageMetrics(notesMeasure));
    val r = val::object();
    r.set("height", heading.height);
    r.set("title", BoxObject(heading.title));
    r.set("notes", BoxObject(heading.notes));
    return r;
}

} // namespace

EMSCRIPTEN_BINDINGS(plot_tools)
{
    // The quoted names are what the page calls, so renaming one breaks its script without any
    // compile error.
    emscripten::function("plotTools", &PlotTools);
    emscripten::function("viewNotes", &ViewNotes);
    emscripten::function("figureLayout", &FigureLayout);
    emscripten::function("cursorFigureLine", &rlc::CursorFigureLine);
    emscripten::function("cursorPanelShown", &CursorPanelShown);
    emscripten::function("figureHeading", &FigureHeading);
}
