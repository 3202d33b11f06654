#pragma once

// The simulation itself: the sample step over one period of the square wave, the steady-state and transient runs.

#include "core/circuit_parameters.h"
#include "core/memory_guard.h"
#include "core/sample_buffers.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>

namespace rlc {

/// Raised out of a run whose progress callback asked it to stop.
class Cancelled : public std::exception {
public:
    /// Returns a short description, for logs of tests.
    const char* what() const noexcept override { return "simulazione annullata"; }
};

/// Told the periods done (with a fraction for the one under way) and the periods in all; returns false to stop.
using ProgressCallback = std::function<bool(double periodsDone, std::int64_t periodsTotal)>;

/// Called after period k of a transient run with that period's peak current.
using PeriodDoneCallback = std::function<void(std::int32_t k, double iseriePicco)>;

/// Advances the buffers by one period of the square wave from the state at sample 1; `period` only labels faults.
void SimulatePeriod(const CircuitParameters& parameters, double dt, SampleBuffers& buffers, std::int64_t period = 0);

/// Returns the largest magnitude of the series current over samples 1 to N.
double FindPeakCurrent(const SampleBuffers& buffers, std::int32_t N);

/// Restarts from rest, simulates 100 × NP periods and returns the peak current of the last one, skipping whole cycles once the period-start state repeats.
double RunSteadyState(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                      const ProgressCallback& progress = {});

/// Restarts from rest and simulates NP periods, calling `onPeriodDone` after each; returns the last peak, if any period ran;
/// a Fault in period k >= 2 leaves the buffers bit for bit as after period k - 1 before it propagates.
std::optional<double> RunTransient(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                   const PeriodDoneCallback& onPeriodDone, const ProgressCallback& progress = {});

/// Called after period k of a transient run with its samples and peak, and the period it copies: k itself for a period
/// stepped, an earlier period of the cycle once the period-start state repeats, whose samples and peak it has bit for bit.
using PeriodSamplesCallback =
    std::function<void(std::int32_t k, std::int32_t original, const SampleBuffers& samples, double iseriePicco)>;

/// Whether a transient run stops stepping once its period-start state repeats: the full stepping is kept for comparison.
enum class TransientSteps { UntilRepeat, Every };

/// The most the samples of a cycle's periods may take kept once, for the copies to be given from them.
inline constexpr std::uint64_t kMaxCycleSampleBytes = std::uint64_t{32} << 20;

/// RunTransient that hands each period's samples to `onPeriod`: once the state at a period's start repeats an earlier
/// one, the periods left are copies of the cycle's periods, given from samples kept of them where they take at most
/// kMaxCycleSampleBytes (run again otherwise), with `steps` = Every each period is stepped and is its own original;
/// the buffers end as the last period left them.
std::optional<double> RunTransientWithCopies(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                             const PeriodSamplesCallback& onPeriod, const ProgressCallback& progress = {},
                                             TransientSteps steps = TransientSteps::UntilRepeat);

namespace detail {

/// One element of the sample buffers.
struct Element {
    SampleColumn column;
    std::int32_t index;
};

/// RunSteadyState with the first repeat sought among up to `rememberedStates` period-start states (0: by Brent's method
/// alone, which finds it later and steps the remainder), for measuring it.
double RunSteadyState(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                      const ProgressCallback& progress, std::int64_t rememberedStates);

/// RunTransientWithCopies with the cycle's samples kept only where they take at most `maxKeptBytes`, so that both
/// ways of giving the copies can be run on a small circuit: run again, a copy's samples are `buffers` themselves.
std::optional<double> RunTransientWithCopies(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                             const PeriodSamplesCallback& onPeriod, const ProgressCallback& progress,
                                             TransientSteps steps, std::uint64_t maxKeptBytes);

/// Returns the elements a period of N samples reads before it writes them, or nothing where N leaves that unproven.
std::optional<std::span<const Element>> PeriodReads(std::int32_t N) noexcept;

} // namespace detail

} // namespace rlc
