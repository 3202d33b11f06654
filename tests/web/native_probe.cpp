// What the native engine gives for the circuits, doubles and sweeps the page's tests read on standard input, one
// JSON object a line, doubles as the hexadecimal of their bits, so that the page's results can be compared bit for bit.

#include "core/checked_math.h"
#include "core/circuit_parameters.h"
#include "simulation/exact_solution.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "simulation/period_log.h"
#include "simulation/period_stepper.h"
#include "analysis/resonance_sweep.h"
#include "analysis/spectrum.h"
#include "core/sample_buffers.h"
#include "analysis/circuit_fit.h"
#include "io/measurement_table.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Json(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string Hex(double value)
{
    char text[24];
    std::snprintf(text, sizeof text, "\"%016" PRIx64 "\"", std::bit_cast<std::uint64_t>(value));
    return text;
}

double FromHex(const std::string& hex) { return std::bit_cast<double>(std::stoull(hex, nullptr, 16)); }

// A circuit: the seven texts, tab-separated, in the order E R C L f N NP.
void Circuit(const std::string& line)
{
    std::vector<std::string> t;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        t.push_back(field);
    t.resize(7);
    const rlc::ParameterTexts texts{.E = t[0], .R = t[1], .C = t[2], .L = t[3], .f = t[4], .N = t[5], .NP = t[6]};
    std::string out = "{";
    try {
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(texts);
        const double dt = rlc::ComputeTimeStep(p);
        const rlc::ResonanceFigures figures = rlc::ComputeResonance(p);
        rlc::SampleBuffers buffers;
        const double peak = rlc::RunSteadyState(p, dt, buffers);
        out += "\"ok\":true,\"dt\":" + Hex(dt) + ",\"fris\":" + Hex(figures.fris) + ",\"Qris\":" + Hex(figures.Qris) +
               ",\"iseriePicco\":" + Hex(peak) + ",\"texts\":[" +
               Json(rlc::FormatNumber(figures.Qris, rlc::NumberFormat::Scientific2)) + "," +
               Json(rlc::FormatNumber(figures.fris, rlc::NumberFormat::Scientific4)) + "," +
               Json(rlc::FormatNumber(peak, rlc::NumberFormat::Scientific2)) + "]";
    } catch (const rlc::Fault& fault) {
        out += "\"ok\":false,\"message\":" + Json(fault.what());
    }
    try {
        out += ",\"exact\":" + Hex(rlc::ExactSteadyStatePeak(rlc::ReadCircuitParameters(texts)));
    } catch (const rlc::Fault& fault) {
        out += ",\"exactFault\":" + Json(fault.what());
    }
    std::cout << out << "}\n";
}

// A double as its bits: its shortest text and the three result formats.
void Number(const std::string& hex)
{
    const double value = FromHex(hex);
    std::cout << "[" << Json(rlc::detail::ShortText(value)) << "," << Json(rlc::FormatNumber(value, rlc::NumberFormat::Fixed2))
              << "," << Json(rlc::FormatNumber(value, rlc::NumberFormat::Scientific2)) << ","
              << Json(rlc::FormatNumber(value, rlc::NumberFormat::Scientific4)) << "]\n";
}

// A resonance curve at the default texts: its points' simulated and exact peaks.
void Sweep(const std::string& range)
{
    std::stringstream in(range);
    double from = 0.0, to = 0.0;
    std::int32_t count = 0;
    in >> from >> to >> count;
    const rlc::CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    const rlc::ResonanceSweep sweep = rlc::RunResonanceSweep(p, rlc::LogSpacedFrequencies(from, to, count));
    std::string out = "[";
    for (const rlc::SweepPoint& point : sweep.points) {
        if (out.size() > 1)
            out += ",";
        out += "[" + Hex(point.f) + "," + (point.simulated ? Hex(*point.simulated) : "null") + "," +
               (point.exact ? Hex(*point.exact) : "null") + "," + Hex(point.firstHarmonic) + "]";
    }
    std::cout << out << "]\n";
}

// The CSV of a transient graph of the circuit, as the plot window exports it.
void TransientCsv(const std::string& line)
{
    std::vector<std::string> t;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        t.push_back(field);
    t.resize(7);
    const rlc::CircuitParameters p = rlc::ReadCircuitParameters(
        {.E = t[0], .R = t[1], .C = t[2], .L = t[3], .f = t[4], .N = t[5], .NP = t[6]});
    const double dt = rlc::ComputeTimeStep(p);
    rlc::SampleBuffers buffers;
    rlc::PeriodLog log;
    rlc::RunLoggedTransient(p, dt, buffers, log);
    std::string csv;
    rlc::WriteTransientCsv(p, dt, log, buffers, [&csv](std::string_view piece) { csv.append(piece); });
    std::cout << Json(csv) << "\n";
}

// What the resonance window makes of a "punti" text over 15.9 Hz to 1591 Hz: the count, or the fault's message.
void Points(const std::string& text)
{
    try {
        const std::vector<double> f = rlc::LogSpacedFrequencies(15.9, 1591.0, rlc::RoundToLong(rlc::ParseNumber(text, "punti")));
        std::cout << "{\"ok\":true,\"count\":" << f.size() << "}\n";
    } catch (const rlc::Fault& fault) {
        std::cout << "{\"ok\":false,\"message\":" << Json(fault.what()) << "}\n";
    }
}

// The spectrum of a circuit: K, a tab, then the seven texts as for a circuit; every harmonic's f, e, exact and
// simulated iserie, vC and vL, the distortions and the peaks as bits, or the fault's message.
void SpectrumLines(const std::string& line)
{
    std::vector<std::string> t;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        t.push_back(field);
    t.resize(8);
    const rlc::ParameterTexts texts{.E = t[1], .R = t[2], .C = t[3], .L = t[4], .f = t[5], .N = t[6], .NP = t[7]};
    try {
        const rlc::Spectrum s = rlc::ComputeSpectrum(rlc::ReadCircuitParameters(texts), std::stoi(t[0]));
        std::string out = "{\"ok\":true,\"lines\":[";
        for (const rlc::SpectrumLine& h : s.lines)
            out += std::string(h.k ? "," : "") + "[" + Hex(h.f) + "," + Hex(h.e) + "," + Hex(h.iserieExact) + "," +
                   (h.iserieSimulated ? Hex(*h.iserieSimulated) : "null") + "," + Hex(h.vCExact) + "," + Hex(h.vLExact) + "]";
        const auto distortion = [](const rlc::HarmonicDistortion& d) {
            return "[" + Hex(d.thd) + "," + Hex(d.fundamentalShare) + "]";
        };
        out += "],\"exact\":" + distortion(s.exact) + ",\"simulated\":" + (s.simulated ? distortion(*s.simulated) : "null") +
               ",\"exactPeak\":" + Hex(s.exactPeak) + ",\"simulatedPeak\":" +
               (s.simulatedPeak ? Hex(*s.simulatedPeak) : "null") + ",\"estimate\":" + Hex(s.estimate) +
               ",\"simulationFault\":" + (s.simulationFault ? Json(*s.simulationFault) : "null") + "}";
        std::cout << out << "\n";
    } catch (const rlc::Fault& fault) {
        std::cout << "{\"ok\":false,\"message\":" << Json(fault.what()) << "}\n";
    }
}

// The bytes of a file given as the hexadecimal of each byte, so that any file, a binary one included, fits on a line.
std::string FromHexBytes(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> t;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        t.push_back(field);
    return t;
}

std::string HexList(const std::vector<double>& values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + Hex(values[i]);
    return out + "]";
}

// A measurements file read by the engine's reader: the hex of its bytes, a tab, and the columns chosen ("f,I") or "-".
void Table(const std::string& line)
{
    const std::vector<std::string> t = Fields(line);
    const std::optional<rlc::MeasurementColumns> columns =
        t.size() > 1 && t[1] != "-" ? rlc::ParseMeasurementColumns(t[1]) : std::nullopt;
    try {
        const rlc::MeasurementTable table = rlc::ReadMeasurementTable(FromHexBytes(t.empty() ? "" : t[0]), columns);
        std::string lines = "[";
        for (std::size_t i = 0; i < table.lines.size(); ++i)
            lines += (i ? "," : "") + std::to_string(table.lines[i]);
        std::cout << "{\"ok\":true,\"waveform\":" << (table.columns.kind == rlc::MeasurementKind::Waveform)
                  << ",\"voltage\":" << (table.columns.quantity == rlc::MeasuredQuantity::ResistorVoltage)
                  << ",\"fromHeader\":" << table.columnsFromHeader << ",\"x\":" << HexList(table.x)
                  << ",\"y\":" << HexList(table.y) << ",\"uncertainty\":" << HexList(table.uncertainty)
                  << ",\"lines\":" << lines << "]}\n";
    } catch (const rlc::MeasurementReadError& error) {
        std::cout << "{\"ok\":false,\"message\":" << Json(error.what()) << "}\n";
    }
}

// "Salva come CSV..." of a file read as "table" reads it.
void TableCsv(const std::string& line)
{
    const std::vector<std::string> t = Fields(line);
    const std::optional<rlc::MeasurementColumns> columns =
        t.size() > 1 && t[1] != "-" ? rlc::ParseMeasurementColumns(t[1]) : std::nullopt;
    std::cout << Json(rlc::WriteMeasurementTable(rlc::ReadMeasurementTable(FromHexBytes(t.empty() ? "" : t[0]), columns)))
              << "\n";
}

// The circuit fitted as the window fits it: the file's hex, its columns or "-", the free values ("R,C"), the
// measuring resistor in ohm, the probe factor, the reading (0 peak, 1 peak-to-peak, 2 RMS), the rows left out
// ("3,7" or "-"), then the seven field texts E R C L f N NP, all tab-separated.
void Fit(const std::string& line)
{
    std::vector<std::string> t = Fields(line);
    t.resize(14);
    const std::optional<rlc::MeasurementColumns> columns =
        t[1] != "-" ? rlc::ParseMeasurementColumns(t[1]) : std::nullopt;
    try {
        const rlc::MeasurementTable table = rlc::ReadMeasurementTable(FromHexBytes(t[0]), columns);
        rlc::FitMeasurements m;
        m.waveform = table.columns.kind == rlc::MeasurementKind::Waveform;
        m.resistorVoltage = table.columns.quantity == rlc::MeasuredQuantity::ResistorVoltage;
        m.x = table.x;
        m.y = table.y;
        m.uncertainty = table.uncertainty;
        m.included.assign(m.x.size(), true);
        if (t[6] != "-") {
            std::stringstream out(t[6]);
            for (std::string k; std::getline(out, k, ',');)
                m.included.at(std::stoul(k)) = false;
        }
        rlc::FitSetup setup;
        setup.free = *rlc::ParseFitParameters(t[2]);
        setup.measuringResistor = std::stod(t[3]);
        setup.probeFactor = std::stod(t[4]);
        setup.reading = static_cast<rlc::ReadingKind>(std::stoi(t[5]));
        const rlc::ParameterTexts texts{.E = t[7], .R = t[8], .C = t[9], .L = t[10], .f = t[11], .N = t[12], .NP = t[13]};
        setup.circuit = rlc::ReadCircuitParameters(texts);
        const rlc::FitResult r = rlc::FitCircuit(m, setup);
        std::string values = "[";
        for (std::size_t k = 0; k < r.values.size(); ++k)
            values += std::string(k ? "," : "") +
                      (r.values[k] ? "[" + Hex(r.values[k]->value) + "," + Hex(r.values[k]->uncertainty) + "]" : "null");
        std::string lines = "[";
        const std::vector<std::string> described = rlc::DescribeFit(r, m);
        for (std::size_t i = 0; i < described.size(); ++i)
            lines += (i ? "," : "") + Json(described[i]);
        std::cout << "{\"ok\":true,\"values\":" << values << "],\"shift\":"
                  << (r.shift ? "[" + Hex(r.shift->value) + "," + Hex(r.shift->uncertainty) + "]" : "null")
                  << ",\"chi2\":" << Hex(r.chi2) << ",\"fris\":[" << Hex(r.fris.value) << "," << Hex(r.fris.uncertainty)
                  << "],\"Qris\":[" << Hex(r.Qris.value) << "," << Hex(r.Qris.uncertainty) << "],\"model\":"
                  << HexList(r.model) << ",\"residuals\":" << HexList(r.residuals) << ",\"lines\":" << lines
                  << "]}\n";
    } catch (const std::exception& error) {
        std::cout << "{\"ok\":false,\"message\":" << Json(error.what()) << "}\n";
    }
}


} // namespace

int main()
{
    for (std::string line; std::getline(std::cin, line);) {
        const std::size_t space = line.find(' ');
        const std::string kind = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (kind == "circuit")
            Circuit(rest);
        else if (kind == "number")
            Number(rest);
        else if (kind == "sweep")
            Sweep(rest);
        else if (kind == "transient-csv")
            TransientCsv(rest);
        else if (kind == "points")
            Points(rest);
        else if (kind == "spectrum")
            SpectrumLines(rest);
        else if (kind == "table")
            Table(rest);
        else if (kind == "fit")
            Fit(rest);
        else if (kind == "table-csv")
            TableCsv(rest);
    }
    return 0;
}
