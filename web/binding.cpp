// The engine's functions as the page calls them, through embind: the commands, the texts of their results and faults,
// the samples of the graph drawn last and their CSV, the resonance curve's points and their analysis.

#include "core/checked_math.h"
#include "core/circuit_parameters.h"
#include "simulation/exact_solution.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "simulation/period_log.h"
#include "simulation/period_stepper.h"
#include "analysis/resonance_sweep.h"
#include "core/sample_buffers.h"

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using emscripten::val;

// What the graph drawn last keeps for its CSV: a steady state's period, or a transient run's log.
struct DrawnSamples {
    bool transient = false;
    rlc::CircuitParameters parameters;
    double dt = 0.0;
    rlc::SampleBuffers buffers;
    rlc::PeriodLog log;
};

DrawnSamples& Drawn()
{
    static DrawnSamples drawn;
    return drawn;
}

rlc::ParameterTexts TextsOf(const val& texts)
{
    rlc::ParameterTexts t;
    for (const rlc::ParameterField& field : rlc::kParameterFields)
        t.*field.text = texts[std::string(field.name)].as<std::string>();
    return t;
}

val FaultObject(const rlc::Fault& fault)
{
    val r = val::object();
    r.set("ok", false);
    r.set("kind", std::string(rlc::FaultKindName(fault.kind())));
    r.set("message", std::string(fault.what()));
    return r;
}

val Float64Copy(std::span<const double> values)
{
    return val::global("Float64Array").new_(emscripten::typed_memory_view(values.size(), values.data()));
}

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

// The steady-state graph: the parameters read, the peak and the period's samples of iserie, 0 to N + 1.
val PlotSteadyState(const val& texts, const val& progress)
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
        r.set("iserie", Float64Copy(buffers.iserie()));
        Drawn() = {.transient = false, .parameters = p, .dt = dt, .buffers = std::move(buffers), .log = {}};
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

// The transient graph: `onPeriod`(k, peak, iserie) after each period, which draws it; a fault names the periods drawn;
// a `lastPeriod` above zero stops the run there, as a run cancelled after drawing that many periods stopped.
val PlotTransient(const val& texts, const val& onPeriod, const val& progress, std::int32_t lastPeriod)
{
    std::int32_t drawn = 0;
    rlc::CircuitParameters p;
    double dt = 0.0;
    rlc::SampleBuffers buffers;
    rlc::PeriodLog log;
    val r = val::object();
    try {
        p = rlc::ReadCircuitParameters(TextsOf(texts));
        dt = rlc::ComputeTimeStep(p);
        // The drawing of a period may fail on its own: it says so by returning false, and the run stops there.
        rlc::RunLoggedTransient(p, dt, buffers, log, [&](std::int32_t k, double peak) {
            if (!onPeriod(k, peak, val(emscripten::typed_memory_view(buffers.size(), buffers.iserie().data())),
                          ParametersObject(p, dt))
                     .as<bool>())
                throw rlc::Cancelled();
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
    if (dt != 0.0)
        r.set("parameters", ParametersObject(p, dt));
    r.set("drawn", drawn);
    if (drawn > 0 || r["ok"].as<bool>())
        Drawn() = {.transient = true, .parameters = p, .dt = dt, .buffers = {}, .log = std::move(log)};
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
val Analyse(const val& texts, const val& points)
{
    try {
        rlc::ResonanceSweep sweep;
        sweep.parameters = rlc::ReadCircuitParameters(TextsOf(texts));
        sweep.resonance = rlc::ComputeResonance(sweep.parameters);
        const auto count = points["length"].as<std::size_t>();
        sweep.points.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            const val v = points[k];
            sweep.points.push_back({.f = v["f"].as<double>(),
                                    .simulated = OptionalOf(v["simulated"]),
                                    .simulatedFault = PointFaultOf(v["simulatedFault"]),
                                    .exact = OptionalOf(v["exact"]),
                                    .exactFault = PointFaultOf(v["exactFault"]),
                                    .firstHarmonic = v["firstHarmonic"].as<double>()});
        }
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
}
