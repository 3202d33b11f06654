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

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <iostream>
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
    }
    return 0;
}
