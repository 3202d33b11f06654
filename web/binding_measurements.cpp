// The "Misure" window's engine as the page calls it: a measurements file read by the engine's reader into the
// window's table, the circuit fitted to it with the window's texts, the residuals' CSV, the fields' texts "Usa questi
// valori" writes, and the points as the peak currents the resonance chart draws.

#include "analysis/circuit_fit.h"
#include "core/circuit_parameters.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "io/measurement_table.h"

#include "view/measurement_texts.h"
#include "view/plot_mapping.h"
#include "binding_values.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

using emscripten::val;
using rlc_web::Float64Copy;
using rlc_web::TextsOf;
using rlc_web::VectorOf;

std::optional<rlc::MeasurementColumns> ColumnsOf(const val& columns)
{
    if (!columns.isString())
        return std::nullopt;
    return rlc::ParseMeasurementColumns(columns.as<std::string>());
}

std::string ColumnsText(const rlc::MeasurementColumns& c)
{
    return std::string(c.kind == rlc::MeasurementKind::Resonance ? "f," : "t,") +
           (c.quantity == rlc::MeasuredQuantity::Current ? "I" : "VR");
}

val TitlesOf(const rlc::MeasurementColumns& columns)
{
    val titles = val::array();
    const std::array<std::string_view, 3> t = rlc::MeasurementColumnTitles(columns);
    for (std::size_t i = 0; i < t.size(); ++i)
        titles.set(i, std::string(t[i]));
    return titles;
}

// A file's bytes (a Uint8Array) read as the window's "Apri..." reads them, with `columns` ("f,I", "t,VR", ...) for a
// text without a header: the table in SI units, its cells' texts and the columns' titles, or the window's message.
val ReadMeasurements(const val& bytes, const val& columns)
{
    const std::vector<std::uint8_t> raw = VectorOf<std::uint8_t>(bytes);
    const std::string text(raw.begin(), raw.end());
    val r = val::object();
    try {
        const rlc::MeasurementTable table = rlc::ReadMeasurementTable(text, ColumnsOf(columns));
        r.set("ok", true);
        r.set("columns", ColumnsText(table.columns));
        r.set("fromHeader", table.columnsFromHeader);
        r.set("titles", TitlesOf(table.columns));
        r.set("x", Float64Copy(table.x));
        r.set("y", Float64Copy(table.y));
        r.set("uncertainty", table.uncertainty.empty() ? val::null() : Float64Copy(table.uncertainty));
        // The cells' texts as one text, a row a line and tab-separated, so that a long table crosses once.
        std::string cells;
        for (std::size_t i = 0; i < table.size(); ++i) {
            cells += rlc::MeasurementCellText(table.x[i]) + '\t' + rlc::MeasurementCellText(table.y[i]);
            if (!table.uncertainty.empty())
                cells += '\t' + rlc::MeasurementCellText(table.uncertainty[i]);
            cells += '\n';
        }
        const val lines = val::global("Int32Array").new_(emscripten::typed_memory_view(table.lines.size(), table.lines.data()));
        r.set("lines", lines);
        r.set("cells", cells);
    } catch (const rlc::MeasurementReadError& error) {
        r.set("ok", false);
        r.set("reason", std::string(error.what()));
        r.set("message", rlc::UnreadableMeasurementsText(error.what()));
        r.set("line", error.line());
        r.set("column", error.column());
    }
    return r;
}

// The columns' titles the window's table shows for a kind and quantity chosen ("f,I", "t,VR", ...).
val ColumnTitles(const val& columns)
{
    const std::optional<rlc::MeasurementColumns> c = ColumnsOf(columns);
    return TitlesOf(c.value_or(rlc::MeasurementColumns{}));
}

// The measurements of a job { columns, x, y, uncertainty, included }, as the window gives them to the fit.
rlc::FitMeasurements MeasurementsOf(const val& job)
{
    const rlc::MeasurementColumns columns = ColumnsOf(job["columns"]).value_or(rlc::MeasurementColumns{});
    rlc::FitMeasurements m;
    m.waveform = columns.kind == rlc::MeasurementKind::Waveform;
    m.resistorVoltage = columns.quantity == rlc::MeasuredQuantity::ResistorVoltage;
    m.x = VectorOf<double>(job["x"]);
    m.y = VectorOf<double>(job["y"]);
    if (!job["uncertainty"].isNull() && !job["uncertainty"].isUndefined())
        m.uncertainty = VectorOf<double>(job["uncertainty"]);
    const std::vector<std::uint8_t> included = VectorOf<std::uint8_t>(job["included"]);
    for (std::size_t i = 0; i < m.x.size(); ++i)
        m.included.push_back(i >= included.size() || included[i] != 0);
    return m;
}

// "Salva come CSV...": the table read, { columns, x, y, uncertainty }, as the window saves it.
std::string TableCsv(const val& job)
{
    const rlc::FitMeasurements m = MeasurementsOf(job);
    rlc::MeasurementTable table;
    table.columns = ColumnsOf(job["columns"]).value_or(rlc::MeasurementColumns{});
    table.x = m.x;
    table.y = m.y;
    table.uncertainty = m.uncertainty;
    return rlc::WriteMeasurementTable(table);
}

// The probe, the reading and, for voltages, the measuring resistor's text, as the window reads them.
rlc::FitSetup SetupOf(const val& job, bool resistorVoltage)
{
    rlc::FitSetup setup;
    setup.probeFactor = job["probe"].as<double>();
    setup.reading = static_cast<rlc::ReadingKind>(job["reading"].as<int>());
    if (resistorVoltage)
        setup.measuringResistor = rlc::ParseNumber(job["measuringResistor"].as<std::string>(), "resistenza di misura");
    return setup;
}

val FitValueObject(const rlc::FitValue& v)
{
    val o = val::object();
    o.set("value", v.value);
    o.set("uncertainty", v.uncertainty);
    return o;
}

// "Adatta": the job's measurements fitted with its free values and the fields' circuit, `progress`(fraction) told on
// the way. The result's lines as the window shows them, each free value with the text "Usa questi valori" writes into
// its field, the model and residuals at every point and the CSV "Esporta misure e residui..." writes; or the
// window's message of a fit that fails.
val Fit(const val& job, const val& progress)
{
    val r = val::object();
    const auto refuse = [&r](const std::string& why) {
        r.set("ok", false);
        r.set("message", rlc::FitFailedText(why));
        return r;
    };
    try {
        const rlc::FitMeasurements m = MeasurementsOf(job);
        if (m.x.empty())
            return refuse(std::string(rlc::kEmptyTableReason));
        rlc::FitSetup setup = SetupOf(job, m.resistorVoltage);
        setup.circuit = rlc::ReadCircuitParameters(TextsOf(job["texts"]));
        const std::vector<int> free = VectorOf<int>(job["free"]);
        for (std::size_t k = 0; k < setup.free.size(); ++k)
            setup.free[k] = k < free.size() && free[k] != 0;
        rlc::FitProgress tell;
        if (!progress.isNull() && !progress.isUndefined())
            tell = [progress](double fraction) {
                progress(fraction);
                return true;
            };
        const rlc::FitResult result = rlc::FitCircuit(m, setup, tell);
        r.set("ok", true);
        val lines = val::array();
        const std::vector<std::string> described = rlc::DescribeFit(result, m);
        for (std::size_t i = 0; i < described.size(); ++i)
            lines.set(i, described[i]);
        r.set("lines", lines);
        val values = val::array();
        val fieldTexts = val::object();
        for (const rlc::FitParameter p : rlc::kFitParameters) {
            const auto& v = result.values[static_cast<std::size_t>(p)];
            values.set(static_cast<std::size_t>(p), v ? FitValueObject(*v) : val::null());
            if (v)
                fieldTexts.set(std::string(rlc::FitParameterName(p)), rlc::FormatWithPrefix(v->value, 6));
        }
        r.set("values", values);
        r.set("fieldTexts", fieldTexts);
        r.set("shift", result.shift ? FitValueObject(*result.shift) : val::null());
        r.set("chi2", result.chi2);
        r.set("degreesOfFreedom", result.degreesOfFreedom);
        r.set("fris", FitValueObject(result.fris));
        r.set("Qris", FitValueObject(result.Qris));
        r.set("model", Float64Copy(result.model));
        r.set("residuals", Float64Copy(result.residuals));
        r.set("csv", rlc::ResidualsCsv(result, m));
    } catch (const rlc::FitError& error) {
        return refuse(error.what());
    } catch (const rlc::Fault& fault) {
        return refuse(fault.what());
    } catch (const std::bad_alloc&) {
        return refuse("memoria insufficiente");
    }
    return r;
}

// A resonance table's points as the peak currents the resonance chart draws, { f, i, di, included } each; none for
// a waveform or a measuring resistor that does not read.
val MeasuredPeaks(const val& job)
{
    val peaks = val::array();
    try {
        const rlc::FitMeasurements m = MeasurementsOf(job);
        if (m.waveform)
            return peaks;
        const rlc::FitSetup setup = SetupOf(job, m.resistorVoltage);
        const std::vector<rlc::PeakCurrent> currents = rlc::AsPeakCurrents(m, setup);
        for (std::size_t i = 0; i < m.x.size(); ++i) {
            val p = val::object();
            p.set("f", m.x[i]);
            p.set("i", currents[i].i);
            p.set("di", currents[i].di);
            p.set("included", static_cast<bool>(m.included[i]));
            peaks.set(i, p);
        }
    } catch (const rlc::Fault&) {
        return val::array();
    }
    return peaks;
}

// A waveform's points as the series current, through the probe and the measuring resistor, as the plot draws them.
val MeasuredCurrents(const val& job)
{
    try {
        const rlc::FitMeasurements m = MeasurementsOf(job);
        rlc::FitSetup setup = SetupOf(job, m.resistorVoltage);
        setup.reading = rlc::ReadingKind::Peak;
        std::vector<double> currents;
        for (const rlc::PeakCurrent& c : rlc::AsPeakCurrents(m, setup))
            currents.push_back(c.i);
        return Float64Copy(currents);
    } catch (const rlc::Fault&) {
        return val::null();
    }
}

// A measured waveform's samples over the steady-state graph of `scale` { N, NP, f } drawn on `peak`, in the pixels of
// `geometry` { width, height }, as x0, y0, x1, y1, ...
val MeasuredWaveformPixels(const val& scale, double peak, const val& t, const val& i, double shift, const val& geometry)
{
    const rlc::PlotScale s{.N = scale["N"].as<std::int32_t>(), .NP = scale["NP"].as<std::int32_t>(), .f = scale["f"].as<double>()};
    const double width = geometry["width"].as<double>(), height = geometry["height"].as<double>();
    std::vector<double> flat;
    for (const rlc::PlotPoint& user : rlc::MeasuredWaveformUserPoints(s, peak, VectorOf<double>(t), VectorOf<double>(i), shift)) {
        const rlc::PlotPoint p = rlc::UserToPixel(user, width, height);
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    return Float64Copy(flat);
}

} // namespace

EMSCRIPTEN_BINDINGS(measurements)
{
    emscripten::function("measurementsFileTooLarge", +[](const val& bytes, const std::string& name) {
        return bytes.as<double>() > static_cast<double>(rlc::kMeasurementMaxBytes) ? val(rlc::FileTooLargeText(name))
                                                                                        : val::null();
    });
    emscripten::function("residualsPlotLabel", &rlc::ResidualsPlotLabel);
    emscripten::function("readMeasurements", &ReadMeasurements);
    emscripten::function("measurementColumnTitles", &ColumnTitles);
    emscripten::function("fitMeasurements", &Fit);
    emscripten::function("measuredPeaks", &MeasuredPeaks);
    emscripten::function("measurementsCsv", &TableCsv);
    emscripten::function("measuredCurrents", &MeasuredCurrents);
    emscripten::function("measuredWaveformPixels", &MeasuredWaveformPixels);
    emscripten::function("measuredWaveformLegend", &rlc::MeasuredWaveformLegendText);
}
