// A circuit decoded from bytes, put through what the three commands run: dt, resonance, steady state, transient,
// each run into a work copy that is committed only when it finishes, as the windows do.
//
// Layout (little-endian; missing bytes read as zero, bytes past the last are ignored):
//   0-39   E, R, C, L, f as IEEE doubles
//   40     how to read N: 0 small, 1 up to a few thousand, 2 the whole 32-bit range, 3 near an edge
//   41-44  N's raw 32 bits
//   45     how to read NP, as for N
//   46-49  NP's raw 32 bits
//   50-51  the memory the probe reports, in KiB (up to 64 MiB)
//   52     the progress call at which the steady-state run is cancelled (1 to kMaxPolls)
//   53     the same for the transient run

#include "buffer_checks.h"
#include "core/circuit_parameters.h"
#include "core/fault.h"
#include "fuzz_checks.h"
#include "memory_probe_guard.h"
#include "simulation/period_stepper.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using rlc::fuzzing::CheckFault;
using rlc::fuzzing::Require;
using rlc::testing_support::SameBits;

constexpr std::size_t kLayoutSize = 54;
constexpr std::int64_t kMaxPolls = 4; // every run is cancelled by then, so no input runs for long
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

struct Input {
    rlc::CircuitParameters p;
    std::uint64_t availableBytes = 0;
    std::int64_t cancelSteadyAt = 1;
    std::int64_t cancelTransientAt = 1;
};

std::uint64_t BufferBytes(std::int64_t elements) { return 4 * static_cast<std::uint64_t>(elements) * sizeof(double); }

std::int32_t Saturated(std::int64_t value) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, kInt32Min, kInt32Max)); }

// Small values are likely, yet every 32-bit value can be reached, and the edges where the checks sit often.
std::int32_t DecodeCount(std::uint8_t mode, std::uint32_t raw, std::int32_t small, std::int32_t medium,
                         std::span<const std::int64_t> edges)
{
    switch (mode % 4) {
    case 0: return -3 + static_cast<std::int32_t>(raw % static_cast<std::uint32_t>(small + 4));
    case 1: return -3 + static_cast<std::int32_t>(raw % static_cast<std::uint32_t>(medium + 4));
    case 2: return std::bit_cast<std::int32_t>(raw);
    default: {
        const std::int64_t offset = static_cast<std::int64_t>((raw >> 8) % 5) - 2;
        return Saturated(edges[raw % edges.size()] + offset);
    }
    }
}

std::optional<Input> Decode(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, kLayoutSize> bytes{};
    for (std::size_t i = 0; i < bytes.size() && i < size; ++i)
        bytes[i] = data[i];
    const auto word = [&bytes](std::size_t at, std::size_t count) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < count; ++i)
            bits |= std::uint64_t{bytes[at + i]} << (8 * i);
        return bits;
    };
    Input in;
    in.p.E = std::bit_cast<double>(word(0, 8));
    in.p.R = std::bit_cast<double>(word(8, 8));
    in.p.C = std::bit_cast<double>(word(16, 8));
    in.p.L = std::bit_cast<double>(word(24, 8));
    in.p.f = std::bit_cast<double>(word(32, 8));
    // The fields reach the engine through ParseNumber, which never yields inf or NaN.
    for (double v : {in.p.E, in.p.R, in.p.C, in.p.L, in.p.f})
        if (!std::isfinite(v))
            return std::nullopt;
    in.availableBytes = word(50, 2) * 1024;
    // The largest N whose buffers fit what the probe reports, so the refusal's edge is reached.
    const std::int64_t fittingN = static_cast<std::int64_t>(in.availableBytes / BufferBytes(1)) - 2;
    const std::array<std::int64_t, 7> nEdges{kInt32Min, -2, -1, 1, fittingN, kInt32Max - 1, kInt32Max};
    // Where 100 × NP leaves the 32-bit range.
    const std::array<std::int64_t, 6> npEdges{kInt32Min, -21474836, 0, 21474836, 21474837, kInt32Max};
    in.p.N = DecodeCount(bytes[40], static_cast<std::uint32_t>(word(41, 4)), 60, 5000, nEdges);
    in.p.NP = DecodeCount(bytes[45], static_cast<std::uint32_t>(word(46, 4)), 20, 2000, npEdges);
    in.cancelSteadyAt = 1 + bytes[52] % kMaxPolls;
    in.cancelTransientAt = 1 + bytes[53] % kMaxPolls;
    return in;
}

// Stands in for the progress dialog: checks what it is told and presses "Annulla" at the given call.
class Canceller {
public:
    explicit Canceller(std::int64_t cancelAt)
        : m_cancelAt(cancelAt)
    {
    }

    rlc::ProgressCallback Callback()
    {
        return [this](double periodsDone, std::int64_t periodsTotal) {
            Require(!m_cancelled); // a run told to stop asks no more
            Require(std::isfinite(periodsDone));
            Require(periodsDone >= 0.0 && periodsDone <= static_cast<double>(periodsTotal));
            Require(periodsDone >= m_last);
            m_last = periodsDone;
            m_cancelled = ++m_calls == m_cancelAt;
            return !m_cancelled;
        };
    }

    bool cancelled() const { return m_cancelled; }

private:
    std::int64_t m_cancelAt;
    std::int64_t m_calls = 0;
    double m_last = -1.0;
    bool m_cancelled = false;
};

// What a finished command leaves for the next one and for the plot's read-out.
struct Committed {
    rlc::SampleBuffers buffers;
    double iseriePicco = 0.0;
    std::vector<double> periodPeaks;
};

bool SameBits(const Committed& a, const Committed& b)
{
    return SameBits(a.buffers, b.buffers) && SameBits(a.iseriePicco, b.iseriePicco) &&
           SameBits(a.periodPeaks, b.periodPeaks);
}

// The state of an earlier command that finished: the defaults with a short period.
const Committed& EarlierCommand()
{
    static const Committed earlier = [] {
        Committed c;
        rlc::CircuitParameters p{10.0, 25.0, 1e-5, 0.1, 159.0, 50, 1};
        c.iseriePicco = rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), c.buffers);
        return c;
    }();
    return earlier;
}

// A refusal of the memory the buffers need is checked, never left to the allocator.
void CheckMemory(const Input& in, std::uint64_t released, const rlc::Fault* fault, bool steadyState)
{
    const std::int32_t N = in.p.N;
    if (N < -1 || N == kInt32Max)
        return; // refused before any size is asked for
    const bool fits = BufferBytes(std::int64_t{N} + 2) <= in.availableBytes + released;
    if (!fault)
        Require(fits);
    else if (!fits)
        Require(fault->kind() == rlc::FaultKind::OutOfMemory ||
                (steadyState && fault->kind() == rlc::FaultKind::Overflow &&
                 std::abs(std::int64_t{100} * in.p.NP) > kInt32Max));
}

// Runs one command into a work copy of `state`, committed only when it finishes, as the windows do; a fault or a
// cancel leaves `state` as it was. `run` makes the command's own checks of what it computed, `afterFault` of what a
// fault left in the work copy.
template <class Run, class AfterFault>
void CheckCommand(const Input& in, std::int64_t cancelAt, bool steadyState, Committed& state, const Run& run,
                  const AfterFault& afterFault)
{
    const Committed before = state;
    Committed work = state; // a copy must not share what the run writes
    work.periodPeaks.clear();
    const std::uint64_t released = BufferBytes(static_cast<std::int64_t>(work.buffers.size()));
    Canceller canceller(cancelAt);
    try {
        run(work, canceller.Callback());
        Require(!canceller.cancelled());
        Require(work.buffers.size() == static_cast<std::size_t>(in.p.N + 2));
        CheckMemory(in, released, nullptr, steadyState);
        Require(SameBits(state, before));
        state = std::move(work);
        return;
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
        Require(!canceller.cancelled());
        CheckMemory(in, released, &fault, steadyState);
        afterFault(work);
    } catch (const rlc::Cancelled&) {
        Require(canceller.cancelled());
    }
    Require(SameBits(state, before));
}

void CheckSteadyState(const Input& in, double dt, Committed& state)
{
    const auto run = [&](Committed& work, const rlc::ProgressCallback& progress) {
        work.iseriePicco = rlc::RunSteadyState(in.p, dt, work.buffers, progress);
        if (in.p.N >= 1)
            Require(std::isfinite(work.iseriePicco) && work.iseriePicco >= 0.0);
    };
    CheckCommand(in, in.cancelSteadyAt, true, state, run, [](const Committed&) {});
}

void CheckTransient(const Input& in, double dt, Committed& state)
{
    rlc::SampleBuffers afterLastPeriod;
    const auto run = [&](Committed& work, const rlc::ProgressCallback& progress) {
        const rlc::PeriodDoneCallback onPeriodDone = [&](std::int32_t k, double iseriePicco) {
            Require(k == static_cast<std::int32_t>(work.periodPeaks.size()) + 1);
            Require(std::isfinite(iseriePicco));
            double recomputed = 0.0;
            try {
                recomputed = rlc::FindPeakCurrent(work.buffers, in.p.N);
            } catch (const rlc::Fault&) {
                Require(false); // the run found this very peak a moment ago
            }
            Require(SameBits(recomputed, iseriePicco));
            work.iseriePicco = iseriePicco;
            work.periodPeaks.push_back(iseriePicco);
            afterLastPeriod = work.buffers;
        };
        const std::optional<double> peak = rlc::RunTransient(in.p, dt, work.buffers, onPeriodDone, progress);
        Require(static_cast<std::int64_t>(work.periodPeaks.size()) == std::max(in.p.NP, 0));
        Require(peak.has_value() == (in.p.NP > 0));
        if (peak)
            Require(SameBits(*peak, work.iseriePicco));
    };
    // A run that faults leaves the buffers as the last period that finished left them.
    const auto afterFault = [&](const Committed& work) {
        if (!work.periodPeaks.empty())
            Require(SameBits(work.buffers, afterLastPeriod));
    };
    CheckCommand(in, in.cancelTransientAt, false, state, run, afterFault);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Input> decoded = Decode(data, size);
    if (!decoded)
        return -1; // not a circuit the program can be given; kept out of the corpus
    const Input& in = *decoded;
    Committed state = EarlierCommand();
    const rlc::testing_support::MemoryProbeGuard probe(in.availableBytes);

    std::optional<double> dt;
    try {
        dt = rlc::ComputeTimeStep(in.p);
        Require(std::isfinite(*dt));
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
    }

    try {
        const rlc::ResonanceFigures r = rlc::ComputeResonance(in.p);
        Require(std::isfinite(r.fris) && r.fris > 0.0);
        Require(std::isfinite(r.Qris));
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
    }

    // Every command that simulates stops before simulating when dt cannot be computed.
    if (!dt)
        return 0;
    CheckSteadyState(in, *dt, state);
    CheckTransient(in, *dt, state);
    return 0;
}
