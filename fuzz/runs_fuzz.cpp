// A circuit decoded from bytes, put through what the three commands run: dt, resonance, steady state, transient.
//
// Layout: E, R, C, L, f as little-endian IEEE doubles (bytes 0-39), N from a little-endian 16-bit word
// (bytes 40-41), NP from byte 42; missing bytes read as zero, bytes past 42 are ignored.

#include "circuit_parameters.h"
#include "fault.h"
#include "period_stepper.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckFault(const rlc::Fault& fault)
{
    const std::string_view message = fault.what();
    Require(!message.empty());
    Require(message.starts_with(rlc::FaultKindName(fault.kind())));
}

constexpr std::size_t kLayoutSize = 43;

// Bounds that keep one input to a few million steps: 100 × NP periods of N samples.
constexpr std::int32_t kMinN = -3, kMaxN = 2000;
constexpr std::int32_t kMinNP = -2, kMaxNP = 20;

std::optional<rlc::CircuitParameters> Decode(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, kLayoutSize> bytes{};
    for (std::size_t i = 0; i < bytes.size() && i < size; ++i)
        bytes[i] = data[i];
    const auto real = [&bytes](std::size_t at) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 8; ++i)
            bits |= std::uint64_t{bytes[at + i]} << (8 * i);
        return std::bit_cast<double>(bits);
    };
    rlc::CircuitParameters p;
    p.E = real(0);
    p.R = real(8);
    p.C = real(16);
    p.L = real(24);
    p.f = real(32);
    // The fields reach the engine through ParseNumber, which never yields inf or NaN.
    for (double v : {p.E, p.R, p.C, p.L, p.f})
        if (!std::isfinite(v))
            return std::nullopt;
    const unsigned word = bytes[40] | (unsigned{bytes[41]} << 8);
    p.N = kMinN + static_cast<std::int32_t>(word % static_cast<unsigned>(kMaxN - kMinN + 1));
    p.NP = kMinNP + static_cast<std::int32_t>(bytes[42] % static_cast<unsigned>(kMaxNP - kMinNP + 1));
    return p;
}

// Stands in for the progress dialog: never cancels, and checks what it is told.
class ProgressCheck {
public:
    rlc::ProgressCallback Callback()
    {
        m_last = -1.0;
        return [this](double periodsDone, std::int64_t periodsTotal) {
            Require(std::isfinite(periodsDone));
            Require(periodsDone >= 0.0 && periodsDone <= static_cast<double>(periodsTotal));
            Require(periodsDone >= m_last);
            m_last = periodsDone;
            return true;
        };
    }

private:
    double m_last = -1.0;
};

void CheckSteadyState(const rlc::CircuitParameters& p, double dt, ProgressCheck& progress)
{
    rlc::SampleBuffers buffers;
    try {
        const double peak = rlc::RunSteadyState(p, dt, buffers, progress.Callback());
        Require(buffers.size() == static_cast<std::size_t>(p.N + 2));
        if (p.N >= 1)
            Require(std::isfinite(peak) && peak >= 0.0);
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
    }
}

void CheckTransient(const rlc::CircuitParameters& p, double dt, ProgressCheck& progress)
{
    rlc::SampleBuffers buffers;
    std::int32_t periodsReported = 0;
    double lastReported = 0.0;
    const rlc::PeriodDoneCallback onPeriodDone = [&](std::int32_t k, double iseriePicco) {
        Require(k == periodsReported + 1);
        Require(std::isfinite(iseriePicco));
        double recomputed = 0.0;
        try {
            recomputed = rlc::FindPeakCurrent(buffers, p.N);
        } catch (const rlc::Fault&) {
            Require(false); // the run found this very peak a moment ago
        }
        Require(std::bit_cast<std::uint64_t>(recomputed) == std::bit_cast<std::uint64_t>(iseriePicco));
        periodsReported = k;
        lastReported = iseriePicco;
    };
    try {
        const std::optional<double> peak = rlc::RunTransient(p, dt, buffers, onPeriodDone, progress.Callback());
        Require(buffers.size() == static_cast<std::size_t>(p.N + 2));
        Require(periodsReported == (p.NP > 0 ? p.NP : 0));
        Require(peak.has_value() == (p.NP > 0));
        if (peak)
            Require(std::bit_cast<std::uint64_t>(*peak) == std::bit_cast<std::uint64_t>(lastReported));
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<rlc::CircuitParameters> decoded = Decode(data, size);
    if (!decoded)
        return -1; // not a circuit the program can be given; kept out of the corpus
    const rlc::CircuitParameters& p = *decoded;

    std::optional<double> dt;
    try {
        dt = rlc::ComputeTimeStep(p);
        Require(std::isfinite(*dt));
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
    }

    try {
        const rlc::ResonanceFigures r = rlc::ComputeResonance(p);
        Require(std::isfinite(r.fris) && r.fris > 0.0);
        Require(std::isfinite(r.Qris));
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
    }

    // Every command that simulates stops before simulating when dt cannot be computed.
    if (!dt)
        return 0;
    ProgressCheck progress;
    CheckSteadyState(p, *dt, progress);
    CheckTransient(p, *dt, progress);
    return 0;
}
