// The spectrum as the page calls it, through embind: computed in a worker, then its words, read-out, CSV and chart
// layout on the page from the numbers the worker sent back, the spectrum window's own through the view library.

#include "analysis/spectrum.h"
#include "core/circuit_parameters.h"
#include "core/fault.h"

#include "view/field_table.h"
#include "view/spectrum_layout.h"
#include "view/spectrum_texts.h"
#include "binding_values.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using emscripten::val;
using rlc_web::BoxObject;
using rlc_web::FaultObject;
using rlc_web::Float64Copy;
using rlc_web::TextsOf;
using rlc_web::VectorOf;

val DistortionObject(const rlc::HarmonicDistortion& d)
{
    val r = val::object();
    r.set("thd", d.thd);
    r.set("fundamentalShare", d.fundamentalShare);
    return r;
}

rlc::HarmonicDistortion DistortionOf(const val& d)
{
    return {.thd = d["thd"].as<double>(), .fundamentalShare = d["fundamentalShare"].as<double>()};
}

std::optional<double> OptionalOf(const val& v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return v.as<double>();
}

val OptionalVal(const std::optional<double>& v) { return v ? val(*v) : val::null(); }

// The spectrum as the page keeps it: the texts it was computed from and its numbers, the harmonics column by column
// (a simulated value the simulation did not give is NaN, with `simulatedShown` false).
val SpectrumObject(const rlc::Spectrum& s, const val& texts)
{
    const std::size_t count = s.lines.size();
    std::vector<double> f(count), e(count), exact(count), simulated(count), vC(count), vL(count);
    for (std::size_t k = 0; k < count; ++k) {
        const rlc::SpectrumLine& line = s.lines[k];
        f[k] = line.f;
        e[k] = line.e;
        exact[k] = line.iserieExact;
        simulated[k] = line.iserieSimulated.value_or(std::numeric_limits<double>::quiet_NaN());
        vC[k] = line.vCExact;
        vL[k] = line.vLExact;
    }
    val r = val::object();
    r.set("texts", texts);
    r.set("K", s.K);
    r.set("f", Float64Copy(f));
    r.set("e", Float64Copy(e));
    r.set("iserieExact", Float64Copy(exact));
    r.set("iserieSimulated", Float64Copy(simulated));
    r.set("simulatedShown", !s.lines.empty() && s.lines.front().iserieSimulated.has_value());
    r.set("vC", Float64Copy(vC));
    r.set("vL", Float64Copy(vL));
    r.set("exact", DistortionObject(s.exact));
    r.set("simulated", s.simulated ? DistortionObject(*s.simulated) : val::null());
    r.set("simulationFault", s.simulationFault ? val(*s.simulationFault) : val::null());
    r.set("exactPeak", s.exactPeak);
    r.set("simulatedPeak", OptionalVal(s.simulatedPeak));
    r.set("estimate", s.estimate);
    return r;
}

// The spectrum a worker sent back, as the engine computed it.
rlc::Spectrum SpectrumOf(const val& data)
{
    rlc::Spectrum s;
    s.parameters = rlc::ReadCircuitParameters(TextsOf(data["texts"]));
    s.K = data["K"].as<std::int32_t>();
    const std::vector<double> f = VectorOf(data["f"]), e = VectorOf(data["e"]), exact = VectorOf(data["iserieExact"]),
                              simulated = VectorOf(data["iserieSimulated"]), vC = VectorOf(data["vC"]),
                              vL = VectorOf(data["vL"]);
    const bool simulatedShown = data["simulatedShown"].as<bool>();
    s.lines.resize(f.size());
    for (std::size_t k = 0; k < f.size(); ++k) {
        rlc::SpectrumLine& line = s.lines[k];
        line.k = static_cast<std::int32_t>(k);
        line.f = f[k];
        line.e = e[k];
        line.iserieExact = exact[k];
        if (simulatedShown)
            line.iserieSimulated = simulated[k];
        line.vCExact = vC[k];
        line.vLExact = vL[k];
    }
    s.exact = DistortionOf(data["exact"]);
    if (const val d = data["simulated"]; !d.isNull() && !d.isUndefined())
        s.simulated = DistortionOf(d);
    if (const val fault = data["simulationFault"]; !fault.isNull() && !fault.isUndefined())
        s.simulationFault = fault.as<std::string>();
    s.exactPeak = data["exactPeak"].as<double>();
    s.simulatedPeak = OptionalOf(data["simulatedPeak"]);
    s.estimate = data["estimate"].as<double>();
    return s;
}

// In a worker: the spectrum of `texts` with `K` harmonics, as the window computes it: { ok: true, spectrum } or the
// fault of the fields or of K.
val ComputeSpectrum(const val& texts, std::int32_t K, const val& progress)
{
    try {
        rlc::ProgressCallback tell;
        if (!progress.isNull() && !progress.isUndefined())
            tell = [progress](double done, std::int64_t total) {
                progress(done, static_cast<double>(total));
                return true;
            };
        const rlc::Spectrum s = rlc::ComputeSpectrum(rlc::ReadCircuitParameters(TextsOf(texts)), K, tell);
        val r = val::object();
        r.set("ok", true);
        r.set("spectrum", SpectrumObject(s, texts));
        return r;
    } catch (const rlc::Fault& fault) {
        return FaultObject(fault);
    }
}

val StringArray(const std::vector<std::string>& lines)
{
    val r = val::array();
    for (const std::string& line : lines)
        r.call<void>("push", line);
    return r;
}

// The window's words for a spectrum: its distortion, estimate, parameters and fault lines, the plot's description,
// the figure's legend and the CSV the command line writes.
val SpectrumTexts(const val& data)
{
    const rlc::Spectrum s = SpectrumOf(data);
    val r = val::object();
    r.set("distortion", rlc::DistortionText(s));
    r.set("estimate", rlc::EstimateLine(s));
    r.set("parameters", rlc::SpectrumParametersLine(s));
    r.set("note", rlc::SimulationFaultNote(s));
    r.set("description", rlc::SpectrumDescription(s));
    r.set("legend", StringArray(rlc::SpectrumLegendLines(s)));
    r.set("csv", rlc::SpectrumCsv(s));
    return r;
}

val HarmonicReadout(const val& data, std::int32_t k)
{
    const rlc::Spectrum s = SpectrumOf(data);
    val r = val::object();
    r.set("shown", rlc::HarmonicReadout(s, k));
    r.set("spoken", rlc::HarmonicReadout(s, k, true));
    return r;
}

rlc::SpectrumAxis AxisOf(const std::string& axis)
{
    return axis == "dB" ? rlc::SpectrumAxis::Decibel : rlc::SpectrumAxis::Linear;
}

std::string Css(const rlc::SpectrumRgb& c)
{
    return "rgb(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

// The chart over `width` × `height` on `axis` ("lineare" or "dB"), its texts as wide as `measure`(text) says in lines
// `lineHeight` high: its panels with their ticks, bars (x, y, width, height four by four, a colour each), title and
// scale with where the scale's bottom goes, the harmonics' columns and which of them are numbered, the caption, and
// the colours of the grid and the selection.
val SpectrumLayout(const val& data, const std::string& axis, double width, double height, const val& measure,
                   double lineHeight)
{
    const rlc::Spectrum s = SpectrumOf(data);
    const rlc::SpectrumLayout layout(s, AxisOf(axis), width, height);
    const auto widthOf = [&measure](const std::string& text) { return measure(text).as<double>(); };
    val r = val::object();
    val panels = val::array();
    for (const bool current : {false, true}) {
        val panel = BoxObject(layout.Panel(current));
        val ticks = val::array();
        for (const rlc::SpectrumTick& tick : layout.Ticks(current)) {
            val t = val::object();
            t.set("y", tick.y);
            t.set("label", tick.label);
            ticks.call<void>("push", t);
        }
        panel.set("ticks", ticks);
        std::vector<double> boxes;
        val colours = val::array();
        for (const rlc::SpectrumBar& bar : layout.Bars(s, current)) {
            boxes.insert(boxes.end(), {bar.box.left, bar.box.top, bar.box.width, bar.box.height});
            colours.call<void>("push", Css(bar.colour));
        }
        panel.set("bars", Float64Copy(boxes));
        panel.set("colours", colours);
        panel.set("title", layout.Title(current));
        panel.set("scale", layout.ScaleText(current));
        panel.set("scaleBottom", layout.ScaleBottom(current, widthOf(layout.Title(current)),
                                                    widthOf(layout.ScaleText(current)), lineHeight));
        panels.call<void>("push", panel);
    }
    r.set("panels", panels);
    r.set("columnWidth", layout.ColumnWidth());
    std::vector<double> lefts;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(s.lines.size()); ++k)
        lefts.push_back(layout.ColumnLeft(k));
    r.set("columnLefts", Float64Copy(lefts));
    r.set("labelEvery", layout.LabelEvery(widthOf("000")));
    r.set("caption", rlc::SpectrumLayout::AxisCaption(s));
    r.set("grid", Css(rlc::kSpectrumGridRgb));
    r.set("selection", Css(rlc::kSpectrumSelectionRgb));
    return r;
}

// The harmonic whose column holds the abscissa x of a chart `width` × `height`, or null outside the panels.
val HarmonicAt(const val& data, double width, double height, double x)
{
    const std::optional<std::int32_t> k =
        rlc::SpectrumLayout(SpectrumOf(data), rlc::SpectrumAxis::Linear, width, height).HarmonicAt(x);
    return k ? val(*k) : val::null();
}

// The window's fixed words and numbers: the chart's size, K's default, the plot's name and the stale note.
val SpectrumConstants()
{
    val r = val::object();
    r.set("width", rlc::kSpectrumChartWidth);
    r.set("height", rlc::kSpectrumChartHeight);
    r.set("defaultHarmonics", rlc::kDefaultHarmonics);
    r.set("plotName", std::string(rlc::kSpectrumPlotName));
    r.set("staleNote", std::string(rlc::kSpectrumStaleNote));
    return r;
}

} // namespace

EMSCRIPTEN_BINDINGS(spectrum)
{
    emscripten::function("computeSpectrum", &ComputeSpectrum);
    emscripten::function("spectrumTexts", &SpectrumTexts);
    emscripten::function("harmonicReadout", &HarmonicReadout);
    emscripten::function("spectrumLayout", &SpectrumLayout);
    emscripten::function("harmonicAt", &HarmonicAt);
    emscripten::function("spectrumConstants", &SpectrumConstants);
}
