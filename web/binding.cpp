// The engine's and the view library's functions as the page calls them, through embind: the commands, the texts of
// their results and faults, the samples of the graph drawn last and their CSV, the traces' polylines, the plot's
// mapping, frame, read-out, legend and description, the sliders' scales, the fields' table, and the resonance curve's
// range, points, analysis and CSV.

#include "core/checked_math.h"
#include "core/circuit_parameters.h"
#include "simulation/exact_solution.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "simulation/period_log.h"
#include "simulation/period_stepper.h"
#include "analysis/resonance_sweep.h"
#include "core/sample_buffers.h"

#include "view/cursors.h"
#include "view/field_table.h"
#include "view/figure_texts.h"
#include "view/plot_mapping.h"
#include "view/plot_tools.h"
#include "view/readout.h"
#include "view/resonance_texts.h"
#include "view/slider_scale.h"
#include "view/trace_reduction.h"
#include "binding_values.h"
#include "drawn_samples.h"

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using emscripten::val;

using rlc_web::Drawn;
using rlc_web::DrawnSamples;
using rlc_web::FaultObject;
using rlc_web::Float64Copy;
using rlc_web::FlatPoints;
using rlc_web::GeometryOf;
using rlc_web::ReadingOf;
using rlc_web::TextsOf;

val ParametersObject(const rlc::CircuitParameters& p, double dt)
{
    val r = val::object();
    r.set("E", p.E);
    r.set("R", p.R);
    r.set("C", p.C);
    r.set("L", p.L);
    r.set("f", p.f);
    r.set("N", p.N);
    r.set("NP", p.NP);
    r.set("dt", dt);
    return r;
}

// The engine's progress told to `progress`(done, total) where it is a function; a run stops only by its worker ending.
rlc::ProgressCallback ProgressOf(const val& progress)
{
    if (progress.isNull() || progress.isUndefined())
        return {};
    return [progress](double done, std::int64_t total) {
        progress(done, static_cast<double>(total));
        return true;
    };
}

rlc::PlotScale ScaleOf(const val& parameters)
{
    return {.N = parameters["N"].as<std::int32_t>(), .NP = parameters["NP"].as<std::int32_t>(),
            .f = parameters["f"].as<double>()};
}


// "calcola valori ": the three results as the main window writes them, and their doubles.
val Compute(const val& texts, const val& progress)
{
    try {
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(TextsOf(texts));
        const double dt = rlc::ComputeTimeStep(p);
        const rlc::ResonanceFigures figures = rlc::ComputeResonance(p);
        rlc::SampleBuffers buffers;
        const double peak = rlc::RunSteadyState(p, dt, buffers, ProgressOf(progress));
        val r = val::object();
        r.set("ok", true);
        r.set("Qris", rlc::FormatNumber(figures.Qris, rlc::NumberFormat::Scientific2));
        r.set("fris", rlc::FormatNumber(figures.fris, rlc::NumberFormat::Scientific4));
        r.set("iseriePicco", rlc::FormatNumber(peak, rlc::NumberFormat::Scientific2));
        val values = ParametersObject(p, dt);
        values.set("Qris", figures.Qris);
        values.set("fris", figures.fris);
        values.set("iseriePicco", peak);
        r.set("values", values);
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

// The steady-state graph: the parameters read, the peak and its polylines in pixels for an area of `geometry`
// ({width, height}); a height the drawing cannot hold is its drawing's fault, `drawFault`.
val PlotSteadyState(const val& texts, const val& progress, const val& geometry)
{
    try {
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(TextsOf(texts));
        const double dt = rlc::ComputeTimeStep(p);
        rlc::SampleBuffers buffers;
        const double peak = rlc::RunSteadyState(p, dt, buffers, ProgressOf(progress));
        val r = val::object();
        r.set("ok", true);
        r.set("parameters", ParametersObject(p, dt));
        r.set("peak", peak);
        val lines = val::array();
        try {
            for (const rlc::Polyline& points :
                 rlc::SteadyStatePolylines(buffers.iserie(), {.N = p.N, .NP = p.NP, .f = p.f}, peak, GeometryOf(geometry)))
                lines.call<void>("push", FlatPoints(points));
        } catch (const rlc::Fault& fault) {
            r.set("drawFault", std::string(fault.what()));
        }
        r.set("lines", lines);
        Drawn() = {.transient = false, .parameters = p, .dt = dt, .buffers = std::move(buffers), .log = {}, .peak = peak};
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

// The transient graph: `onPeriod`(k, peak, points, parameters) after each period with its polyline in pixels for an
// area of `geometry`; a height the drawing cannot hold stops the run there as its drawing's fault, `drawFault`; a
// fault names the periods drawn; a `lastPeriod` above zero stops the run there, as a run cancelled after drawing that
// many periods stopped.
val PlotTransient(const val& texts, const val& onPeriod, const val& progress, std::int32_t lastPeriod,
                  const val& geometry)
{
    std::int32_t drawn = 0;
    std::string drawFault;
    rlc::CircuitParameters p;
    double dt = 0.0;
    rlc::SampleBuffers buffers;
    rlc::PeriodLog log;
    val r = val::object();
    try {
        p = rlc::ReadCircuitParameters(TextsOf(texts));
        dt = rlc::ComputeTimeStep(p);
        const rlc::PlotScale scale{.N = p.N, .NP = p.NP, .f = p.f};
        const rlc::TraceGeometry area = GeometryOf(geometry);
        // The drawing of a period may fail on its own: the run stops there, with the periods drawn before.
        rlc::RunLoggedTransient(p, dt, buffers, log, [&](std::int32_t k, double peak) {
            rlc::Polyline points;
            try {
                points = rlc::SlotPolyline(buffers.iserie(), scale, k, peak, area);
            } catch (const rlc::Fault& fault) {
                drawFault = fault.what();
                throw rlc::Cancelled();
            }
            onPeriod(k, peak, FlatPoints(points), ParametersObject(p, dt));
            drawn = k;
            if (k == lastPeriod)
                throw rlc::Cancelled();
        }, ProgressOf(progress));
        r.set("ok", true);
    } catch (const rlc::Fault& fault) {
        r = FaultObject(fault);
    } catch (const rlc::Cancelled&) {
        r.set("ok", false);
        r.set("stopped", true);
    }
    if (!drawFault.empty())
        r.set("drawFault", drawFault);
    if (dt != 0.0)
        r.set("parameters", ParametersObject(p, dt));
    r.set("drawn", drawn);
    if (drawn > 0 || r["ok"].as<bool>())
        Drawn() = {.transient = true, .parameters = p, .dt = dt, .buffers = {}, .log = std::move(log), .peak = 0.0};
    return r;
}

// The CSV of the graph drawn last, byte for byte what the desktop exports for it.
val SamplesCsv()
{
    std::string csv;
    const rlc::TextSink sink = [&csv](std::string_view piece) { csv.append(piece); };
    try {
        DrawnSamples& d = Drawn();
        if (d.transient)
            rlc::WriteTransientCsv(d.parameters, d.dt, d.log, d.buffers, sink);
        else
            rlc::WriteSteadyStateCsv(d.parameters, d.dt, d.buffers, sink);
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
    val r = val::object();
    r.set("ok", true);
    r.set("csv", csv);
    return r;
}

// The sample of the graph drawn last nearest the abscissa x: where it is and the four quantities there, by
// SampleColumn (e, iserie, vC, vL); null where no slot is drawn. A transient period is run again from its start.
val NearestSample(double x)
{
    DrawnSamples& d = Drawn();
    const rlc::CircuitParameters& p = d.parameters;
    const std::int32_t slots = d.transient ? d.log.periods() : (d.buffers.size() > 0 ? p.NP : 0);
    const std::optional<rlc::SamplePlace> place = rlc::NearestSamplePlace({.N = p.N, .NP = p.NP, .f = p.f}, slots, x);
    if (!place)
        return val::null();
    val values = val::array();
    const auto take = [&](const rlc::SampleBuffers& buffers) {
        for (const rlc::SampleColumn c : rlc::kSampleColumns)
            values.call<void>("push", buffers.column(c)[static_cast<std::size_t>(place->j)]);
    };
    try {
        rlc_web::ForEachPeriod(d, place->k, place->k, [&](std::int32_t, const rlc::SampleBuffers& buffers) { take(buffers); });
    } catch (const rlc::Fault&) {
        return val::null(); // no memory to run the period again
    }
    val r = val::object();
    r.set("k", place->k);
    r.set("j", static_cast<double>(place->j));
    r.set("x", place->x);
    r.set("seconds", place->seconds);
    r.set("values", values);
    return r;
}


// The cursors' panel for the samples under cursors A and B (either null), iserie shown.
val CursorPanel(const val& a, const val& b)
{
    constexpr std::array<rlc::SampleColumn, 1> shown{rlc::SampleColumn::iserie};
    val lines = val::array();
    for (const std::string& line : rlc::CursorPanelTexts(ReadingOf(a), ReadingOf(b), shown))
        lines.call<void>("push", line);
    return lines;
}

// The number a field's text stands for, or the fault that names the field.
val Parse(const std::string& text, const std::string& field)
{
    try {
        val r = val::object();
        r.set("ok", true);
        r.set("value", rlc::ParseNumber(text, field));
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

// fris and Qris as "calcola valori " finds them, without the simulation.
val Figures(const val& texts)
{
    try {
        const rlc::ResonanceFigures figures = rlc::ComputeResonance(rlc::ReadCircuitParameters(TextsOf(texts)));
        val r = val::object();
        r.set("ok", true);
        r.set("fris", figures.fris);
        r.set("Qris", figures.Qris);
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

std::string Format(double value, int format)
{
    return rlc::FormatNumber(value, format == 0   ? rlc::NumberFormat::Fixed2
                                    : format == 1 ? rlc::NumberFormat::Scientific2
                                                  : rlc::NumberFormat::Scientific4);
}

std::string Shortest(double value) { return rlc::detail::ShortText(value); }

// The circuit's exact steady-state peak, or the fault that says why it has none.
val ExactPeak(const val& texts)
{
    try {
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(TextsOf(texts));
        val r = val::object();
        r.set("ok", true);
        r.set("value", rlc::ExactSteadyStatePeak(p));
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

// The exact steady state at the samples' times: iserie at m·dt for m = 0 to N + 1.
val ExactSamples(const val& texts)
{
    try {
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(TextsOf(texts));
        const double dt = rlc::ComputeTimeStep(p);
        const rlc::ExactSolution exact(p);
        std::vector<double> iserie(static_cast<std::size_t>(std::max(p.N, 0)) + 2);
        exact.SampleSteadyState(dt, iserie);
        val r = val::object();
        r.set("ok", true);
        r.set("iserie", Float64Copy(iserie));
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

val LogSpaced(double from, double to, int count)
{
    try {
        val r = val::object();
        r.set("ok", true);
        r.set("frequencies", Float64Copy(rlc::LogSpacedFrequencies(from, to, count)));
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

val PointFaultObject(const std::optional<rlc::PointFault>& fault)
{
    if (!fault)
        return val::null();
    val r = val::object();
    r.set("kind", static_cast<int>(fault->kind));
    r.set("message", fault->message);
    return r;
}

std::optional<rlc::PointFault> PointFaultOf(const val& v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return rlc::PointFault{static_cast<rlc::FaultKind>(v["kind"].as<int>()), v["message"].as<std::string>()};
}

std::optional<double> OptionalOf(const val& v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return v.as<double>();
}

// The resonance curve's points at `frequencies` on this one thread; `progress`(done, total) hears of them.
val Sweep(const val& texts, const val& frequencies, const val& progress)
{
    try {
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(TextsOf(texts));
        const std::vector<double> f = emscripten::convertJSArrayToNumberVector<double>(frequencies);
        const rlc::ResonanceSweep sweep = rlc::RunResonanceSweep(p, f, 1, [&](double done, std::int64_t total) {
            progress(done, static_cast<double>(total));
            return true;
        });
        val points = val::array();
        for (const rlc::SweepPoint& point : sweep.points) {
            val v = val::object();
            v.set("f", point.f);
            v.set("simulated", point.simulated ? val(*point.simulated) : val::null());
            v.set("simulatedFault", PointFaultObject(point.simulatedFault));
            v.set("exact", point.exact ? val(*point.exact) : val::null());
            v.set("exactFault", PointFaultObject(point.exactFault));
            v.set("firstHarmonic", point.firstHarmonic);
            points.call<void>("push", v);
        }
        val r = val::object();
        r.set("ok", true);
        r.set("points", points);
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

val BandEdgeObject(const rlc::BandEdge& edge)
{
    val r = val::object();
    r.set("f", edge.f ? val(*edge.f) : val::null());
    r.set("beyondRange", edge.beyondRange);
    return r;
}

val FaultedRangesArray(const std::vector<rlc::FaultedRange>& ranges)
{
    val a = val::array();
    for (const rlc::FaultedRange& range : ranges) {
        val v = val::object();
        v.set("fFrom", range.fFrom);
        v.set("fTo", range.fTo);
        v.set("kind", std::string(rlc::FaultKindName(range.kind)));
        v.set("message", range.message);
        v.set("fromStart", range.fromStart);
        v.set("toEnd", range.toEnd);
        a.call<void>("push", v);
    }
    return a;
}

// The marks of a curve whose points the workers computed: fris, Qris, the band, the measured Q, the sub-resonances.
rlc::SweepPoint SweepPointOf(const val& v)
{
    return {.f = v["f"].as<double>(),
            .simulated = OptionalOf(v["simulated"]),
            .simulatedFault = PointFaultOf(v["simulatedFault"]),
            .exact = OptionalOf(v["exact"]),
            .exactFault = PointFaultOf(v["exactFault"]),
            .firstHarmonic = v["firstHarmonic"].as<double>()};
}

// The sweep whose points the workers computed, read back from the page.
rlc::ResonanceSweep SweepOf(const val& texts, const val& points)
{
    rlc::ResonanceSweep sweep;
    sweep.parameters = rlc::ReadCircuitParameters(TextsOf(texts));
    sweep.resonance = rlc::ComputeResonance(sweep.parameters);
    const auto count = points["length"].as<std::size_t>();
    sweep.points.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
        sweep.points.push_back(SweepPointOf(points[k]));
    return sweep;
}

val Analyse(const val& texts, const val& points)
{
    try {
        const rlc::ResonanceSweep sweep = SweepOf(texts, points);
        const rlc::ResonanceAnalysis a = rlc::AnalyseResonance(sweep);
        val r = val::object();
        r.set("ok", true);
        r.set("fris", sweep.resonance.fris);
        r.set("Qris", sweep.resonance.Qris);
        r.set("fPeak", a.fPeak ? val(*a.fPeak) : val::null());
        r.set("exactPeak", a.exactPeak ? val(*a.exactPeak) : val::null());
        r.set("f1", BandEdgeObject(a.f1));
        r.set("f2", BandEdgeObject(a.f2));
        r.set("measuredQ", a.measuredQ ? val(*a.measuredQ) : val::null());
        val subs = val::array();
        for (const rlc::SubResonance& s : a.subResonances) {
            val v = val::object();
            v.set("harmonic", s.harmonic);
            v.set("f", s.f);
            v.set("exact", s.exact);
            subs.call<void>("push", v);
        }
        r.set("subResonances", subs);
        r.set("simulatedFaults", FaultedRangesArray(a.simulatedFaults));
        r.set("exactFaults", FaultedRangesArray(a.exactFaults));
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

// The curve's CSV, the desktop's bytes for the same points.
val ResonanceCsv(const val& texts, const val& points)
{
    try {
        val r = val::object();
        r.set("ok", true);
        r.set("csv", rlc::ResonanceCsvText(SweepOf(texts, points)));
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

// The curve's frequencies from the window's three texts, read as the window reads them (an empty bound is fris / 10
// or 10 fris, as the page's placeholders say).
val SweepFrequencies(const std::string& from, const std::string& to, const std::string& points, double fris)
{
    try {
        const double f1 = from.empty() ? fris / 10 : rlc::ParseNumber(from, "da");
        const double f2 = to.empty() ? fris * 10 : rlc::ParseNumber(to, "a");
        const std::vector<double> frequencies =
            rlc::LogSpacedFrequencies(f1, f2, rlc::RoundToLong(rlc::ParseNumber(points, "punti")));
        val r = val::object();
        r.set("ok", true);
        r.set("frequencies", Float64Copy(frequencies));
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

val PointArray(rlc::PlotPoint p)
{
    val a = val::array();
    a.call<void>("push", p.x);
    a.call<void>("push", p.y);
    return a;
}

val UserToPixel(double x, double y, const val& geometry)
{
    const rlc::TraceGeometry g = GeometryOf(geometry);
    return PointArray(rlc::UserToPixel({x, y}, g.width, g.height, g.view));
}

val PixelToUser(double x, double y, const val& geometry)
{
    const rlc::TraceGeometry g = GeometryOf(geometry);
    return PointArray(rlc::PixelToUser({x, y}, g.width, g.height, g.view));
}

// The graph drawn last again from its samples, for the view of `geometry`, at full resolution: its polylines in the
// view's pixels, each reduced per pixel column; a transient's periods in view run again from their starts.
val ViewPolylines(const val& geometry)
{
    const DrawnSamples& d = Drawn();
    const rlc::PlotScale scale{.N = d.parameters.N, .NP = d.parameters.NP, .f = d.parameters.f};
    const rlc::TraceGeometry area = GeometryOf(geometry);
    val lines = val::array();
    try {
        if (!d.transient) {
            if (d.buffers.size() > 0)
                for (const rlc::Polyline& points : rlc::SteadyStateViewPolylines(d.buffers.iserie(), scale, d.peak, area))
                    lines.call<void>("push", FlatPoints(points));
        } else {
            const auto [first, last] = rlc::SlotsInView(scale, area.view);
            const std::int32_t drawn = std::min(last, d.log.periods());
            if (first <= drawn) {
                const std::span<const double> peaks = d.log.peaks();
                rlc::ReplayPeriods(d.parameters, d.dt, d.log, first, drawn,
                                   [&](std::int32_t k, const rlc::SampleBuffers& buffers) {
                                       lines.call<void>("push", FlatPoints(rlc::SlotViewPolyline(
                                                                    buffers.iserie(), scale, k,
                                                                    peaks[static_cast<std::size_t>(k - 1)], area)));
                                   });
            }
        }
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
    val r = val::object();
    r.set("ok", true);
    r.set("lines", lines);
    return r;
}

// The frame's lines in plot units: [x1, y1, x2, y2, zeroAxis] each, in the order they are drawn.
val FrameLines()
{
    val lines = val::array();
    for (const rlc::FrameLine& l : rlc::FrameLines()) {
        val v = val::array();
        for (const double c : {l.from.x, l.from.y, l.to.x, l.to.y})
            v.call<void>("push", c);
        v.call<void>("push", l.zeroAxis);
        lines.call<void>("push", v);
    }
    return lines;
}

std::vector<double> PeaksOf(const val& slotPeaks) { return emscripten::convertJSArrayToNumberVector<double>(slotPeaks); }

// The read-out of (x, y) in plot units, single precision, over the graph drawn; empty texts where none applies.
val Readout(float x, float y, const val& parameters, const val& slotPeaks)
{
    const std::vector<double> peaks = PeaksOf(slotPeaks);
    const rlc::PlotScale scale = ScaleOf(parameters);
    const std::optional<double> peak = rlc::SlotPeakAt(peaks, scale, static_cast<double>(x));
    const rlc::Readout readout = peak ? rlc::ReadoutAt(x, y, scale, *peak) : rlc::Readout{};
    val r = val::object();
    r.set("shown", readout.shown);
    r.set("spoken", readout.spoken);
    return r;
}

rlc::CircuitParameters CircuitOf(const val& p)
{
    return {.E = p["E"].as<double>(), .R = p["R"].as<double>(), .C = p["C"].as<double>(), .L = p["L"].as<double>(),
            .f = p["f"].as<double>(), .N = p["N"].as<std::int32_t>(), .NP = p["NP"].as<std::int32_t>()};
}

// The figure's legend for { caption, parameters, transient } with its slots' peaks, a line each.
val FigureLegend(const val& description, const val& slotPeaks, bool exactShown)
{
    const std::vector<double> peaks = PeaksOf(slotPeaks);
    val lines = val::array();
    rlc::GraphTexts graph;
    if (!peaks.empty()) {
        const val p = description["parameters"];
        graph = {.caption = description["caption"].as<std::string>(),
                 .parameters = CircuitOf(p),
                 .dt = p["dt"].as<double>(),
                 .transient = description["transient"].as<bool>(),
                 .slotPeaks = peaks};
    }
    for (const std::string& line : rlc::FigureLegend(graph, exactShown))
        lines.call<void>("push", line);
    return lines;
}

// The plot's description for { caption, parameters, transient }, or for a blank area where `description` is null;
// `viewNotes` tell what the view adds to the drawing.
std::string PlotDescription(const val& description, bool exactShown, const std::string& viewNotes)
{
    if (description.isNull() || description.isUndefined())
        return rlc::PlotDescription({}, 0);
    const val p = description["parameters"];
    const rlc::CircuitParameters parameters = CircuitOf(p);
    std::string notes = rlc::UnstableStepNote(parameters, p["dt"].as<double>(), description["transient"].as<bool>());
    if (!notes.empty())
        notes += ' ';
    if (exactShown)
        notes += rlc::kExactDescriptionNote;
    return rlc::PlotDescription(description["caption"].as<std::string>(), parameters.NP, notes + viewNotes);
}

val Captions()
{
    val r = val::object();
    r.set("steady", std::string(rlc::kSteadyStateCaption));
    r.set("transient", std::string(rlc::kTransientCaption));
    return r;
}

// The seven fields as the windows show them: name, unit, object name and the text beside the box.
val Fields()
{
    val a = val::array();
    for (const rlc::FieldView& v : rlc::kFieldViews) {
        val f = val::object();
        f.set("name", std::string(v.field->name));
        f.set("unit", std::string(v.field->unit));
        f.set("objectName", std::string(v.objectName));
        f.set("sideLabel", rlc::SideLabel(v));
        a.call<void>("push", f);
    }
    return a;
}

// A field's slider: its scale centred on `value` (linear for E, logarithmic for the others), its positions and values.
rlc::SliderScale ScaleFor(bool logarithmic, double centre)
{
    return logarithmic ? rlc::SliderScale::Logarithmic(centre) : rlc::SliderScale::Linear(centre);
}

val SliderScale(bool logarithmic, double centre)
{
    val r = val::object();
    const bool shows = !logarithmic || rlc::SliderScale::ShowsOnLogarithmic(centre);
    r.set("shows", shows);
    if (shows) {
        const rlc::SliderScale scale = ScaleFor(logarithmic, centre);
        r.set("maximum", scale.maximum());
        r.set("centre", scale.centre());
        r.set("pageStep", rlc::SliderScale::kPageSteps);
    }
    return r;
}

// The text a slider at `position` writes into its field, in the desktop's three digits with an SI prefix.
std::string SliderText(bool logarithmic, double centre, int position)
{
    return rlc::FormatWithPrefix(ScaleFor(logarithmic, centre).ValueAt(position), rlc::SliderScale::kTextDigits);
}

int SliderPosition(bool logarithmic, double centre, double value) { return ScaleFor(logarithmic, centre).PositionOf(value); }

// The value shown beside a slider ("10 µF"), and the one a screen reader is given as its value ("10u F"): the windows'.
std::string SliderShownText(double value, const std::string& unit) { return rlc::SliderShownText(value, unit); }

std::string SliderValueText(double value, const std::string& unit) { return rlc::SliderValueText(value, unit); }

std::string SiText(double value, int digits, const std::string& unit) { return rlc::FormatSi(value, digits, unit); }

// Milliseconds per RunSteadyState at the parameters `texts`, over `runs` runs, as the benchmarks measure it.
double TimeSteadyState(const val& texts, int runs)
{
    const rlc::CircuitParameters p = rlc::ReadCircuitParameters(TextsOf(texts));
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    double sink = 0.0;
    const double start = emscripten_get_now();
    for (int k = 0; k < runs; ++k)
        sink += rlc::RunSteadyState(p, dt, buffers);
    const double elapsed = emscripten_get_now() - start;
    return sink == sink ? elapsed / runs : elapsed; // the peaks are used, so no run is left out
}

val DefaultTextsObject()
{
    const rlc::ParameterTexts texts = rlc::DefaultTexts();
    val r = val::object();
    for (const rlc::ParameterField& field : rlc::kParameterFields)
        r.set(std::string(field.name), texts.*field.text);
    return r;
}

} // namespace

namespace rlc_web {

using emscripten::val;

DrawnSamples& Drawn()
{
    static DrawnSamples drawn;
    return drawn;
}

void ForEachPeriod(DrawnSamples& d, std::int32_t first, std::int32_t last,
                   const std::function<void(std::int32_t k, const rlc::SampleBuffers& buffers)>& period)
{
    const std::int32_t N = d.parameters.N;
    const double R = d.parameters.R;
    if (!d.transient) {
        const rlc::FirstSampleAsCircuit circuit(d.buffers, N, R, std::nullopt);
        period(1, d.buffers);
        return;
    }
    last = std::min(last, d.log.periods());
    if (first > last)
        return;
    // Sample 1 of period k holds the state period k + 1 starts from: its own start is in the log.
    rlc::SampleBuffers buffers;
    rlc::ReplayPeriods(d.parameters, d.dt, d.log, first, last, buffers,
                       [&](std::int32_t k, const rlc::SampleBuffers&) {
                           const rlc::FirstSampleAsCircuit circuit(buffers, N, R, d.log.StartState(k));
                           period(k, buffers);
                       });
}

// An area { width, height } and, where it has one, the window of plot units it spans, { left, right, bottom, top }.
rlc::TraceGeometry GeometryOf(const val& geometry)
{
    rlc::ViewWindow view{};
    const val v = geometry["view"];
    if (!v.isNull() && !v.isUndefined())
        view = {.left = v["left"].as<double>(), .right = v["right"].as<double>(), .bottom = v["bottom"].as<double>(),
                .top = v["top"].as<double>()};
    return {.width = geometry["width"].as<double>(), .height = geometry["height"].as<double>(), .devicePixelRatio = 1.0,
            .view = view};
}

// A polyline as x0, y0, x1, y1, ... in pixels.
val FlatPoints(const rlc::Polyline& points)
{
    std::vector<double> flat;
    flat.reserve(2 * points.size());
    for (const rlc::PlotPoint& p : points) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    return Float64Copy(flat);
}

std::optional<rlc::CursorReading> ReadingOf(const val& sample)
{
    if (sample.isNull() || sample.isUndefined())
        return std::nullopt;
    rlc::CursorReading r{.seconds = sample["seconds"].as<double>(), .values = {}};
    for (std::size_t c = 0; c < r.values.size(); ++c)
        r.values[c] = sample["values"][c].as<double>();
    return r;
}

} // namespace rlc_web

EMSCRIPTEN_BINDINGS(rlc_engine)
{
    emscripten::function("defaultTexts", &DefaultTextsObject);
    emscripten::function("compute", +[](const val& texts) { return Compute(texts, val::null()); });
    emscripten::function("computeWithProgress", &Compute);
    emscripten::function("plotSteadyState", &PlotSteadyState);
    emscripten::function("plotTransient", &PlotTransient);
    emscripten::function("samplesCsv", &SamplesCsv);
    emscripten::function("formatNumber", &Format);
    emscripten::function("parseNumber", &Parse);
    emscripten::function("figures", &Figures);
    emscripten::function("shortText", &Shortest);
    emscripten::function("exactPeak", &ExactPeak);
    emscripten::function("exactSamples", &ExactSamples);
    emscripten::function("logSpaced", &LogSpaced);
    emscripten::function("sweep", &Sweep);
    emscripten::function("analyse", &Analyse);
    emscripten::function("timeSteadyState", &TimeSteadyState);
    emscripten::function("resonanceCsv", &ResonanceCsv);
    emscripten::function("sweepFrequencies", &SweepFrequencies);
    emscripten::function("userToPixel", &UserToPixel);
    emscripten::function("pixelToUser", &PixelToUser);
    emscripten::function("frameLines", &FrameLines);
    emscripten::function("readout", &Readout);
    emscripten::function("figureLegend", &FigureLegend);
    emscripten::function("plotDescription", &PlotDescription);
    emscripten::function("captions", &Captions);
    emscripten::function("fields", &Fields);
    emscripten::function("sliderScale", &SliderScale);
    emscripten::function("sliderText", &SliderText);
    emscripten::function("sliderPosition", &SliderPosition);
    emscripten::function("sliderShownText", &SliderShownText);
    emscripten::function("sliderValueText", &SliderValueText);
    emscripten::function("siText", &SiText);
    emscripten::function("nearestSample", &NearestSample);
    emscripten::function("viewPolylines", &ViewPolylines);
    emscripten::function("resonanceReadout", +[](const val& point) { return rlc::ResonanceReadout(SweepPointOf(point)); });
    emscripten::function("shortestNumberText", &rlc::ShortestNumberText);
    emscripten::function("cursorPanel", &CursorPanel);
}
