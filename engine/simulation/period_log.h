#pragma once

// What a transient run keeps of each period, so that its periods can be run again bit for bit for the CSV and the view.

#include "core/circuit_parameters.h"
#include "simulation/period_stepper.h"
#include "core/sample_buffers.h"
#include "simulation/exact_solution.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rlc {

class ExactSolution;

/// The four values of one sample.
struct SampleValues {
    double e = 0.0, iserie = 0.0, vC = 0.0, vL = 0.0;

    bool operator==(const SampleValues&) const = default;
};

/// Returns sample j (1 to N) of the period `buffers` hold as the circuit has it at that sample's time, for the added
/// traces and the exported rows: the buffers' own values, but at sample 1 — which the period copy leaves holding the
/// state the next period starts from, with vL computed for e = 0 — the state `start` (the buffers' own where empty)
/// with vL = (e − vC) − R·iserie, as a step computes it, so that e = vC + vL + R·iserie there too.
SampleValues CircuitSample(const SampleBuffers& buffers, std::size_t j, double R,
                           std::optional<std::pair<double, double>> start = std::nullopt);

/// Receives the text of a CSV file piece by piece, in order.
using TextSink = std::function<void(std::string_view piece)>;

/// What a transient run keeps of each period it drew: its peak and the few values it starts from, never its samples;
/// once the run repeats itself, only how many periods more copy the cycle's periods.
class PeriodLog {
public:
    /// Makes an empty log that can take no period.
    PeriodLog() = default;

    /// Makes an empty log for periods of N samples, each to start where the one before ended and the first from rest.
    explicit PeriodLog(std::int32_t N);

    /// Returns the bytes a log of `periods` periods of N samples holds.
    static std::uint64_t BytesFor(std::int32_t N, std::int64_t periods) noexcept;

    /// Makes room for `periods` periods at once, raising OutOfMemory through CheckMemory when they do not fit.
    void Reserve(std::int64_t periods);

    /// Records the next period: its peak and, from `buffers` as it left them, the state the period after it starts from.
    void Append(double peak, const SampleBuffers& buffers);

    /// Records the next period as a copy of the earlier period `original`, the one of the cycle it starts as: the
    /// first copy tells the cycle, from period `original` to the last one recorded, and each after it continues it.
    void AppendCopy(std::int32_t original);

    /// Returns the samples per period the log was made for.
    std::int32_t N() const noexcept { return m_N; }

    /// Returns the number of periods logged, copies included.
    std::int32_t periods() const noexcept { return recorded() + m_copies; }

    /// Returns the number of periods recorded with their own start, the copies' originals among them.
    std::int32_t recorded() const noexcept { return static_cast<std::int32_t>(m_peaks.size()); }

    /// Returns the period recorded that period k (1 to periods() + 1, the start after the last) starts as: k itself
    /// before the cycle, its copy inside the cycle after it.
    std::int32_t Original(std::int32_t k) const noexcept;

    /// Returns the peak current of period k (1 to periods()).
    double Peak(std::int32_t k) const;

    /// Returns the peak current of each period recorded, period 1 first: the copies' peaks are among them.
    std::span<const double> peaks() const noexcept { return m_peaks; }

    /// Returns iserie and vC at the start of period k (1 to periods() + 1), where the log keeps them (N >= 2).
    std::optional<std::pair<double, double>> StartState(std::int32_t k) const;

    /// Writes into `buffers`, of N + 2 elements, the state period k (1 to periods() + 1) starts from.
    void RestoreStart(std::int32_t k, SampleBuffers& buffers) const;

    /// Returns the bytes the log holds now.
    std::size_t bytes() const noexcept;

private:
    std::int32_t m_N = 0;
    std::span<const detail::Element> m_reads; // what a period reads at its start, one bit pattern each in m_starts
    std::vector<double> m_peaks;
    std::vector<std::uint64_t> m_starts; // the start of period 1, then the state after each period recorded
    std::int32_t m_cycleFirst = 0; // the first period of the cycle the copies repeat, 0 while there is none
    std::int32_t m_copies = 0;
};

/// Called with each period replayed and the buffers as that period left them.
using ReplayCallback = std::function<void(std::int32_t k, const SampleBuffers& buffers)>;

/// Runs RunTransient into `log` too, which it starts anew and fills before each call of `onPeriodDone`.
std::optional<double> RunLoggedTransient(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                         PeriodLog& log, const PeriodDoneCallback& onPeriodDone = {},
                                         const ProgressCallback& progress = {});

/// Runs RunTransientWithCopies into `log` too, which it starts anew and fills before each call of `onPeriod`: the
/// copies are logged as copies.
std::optional<double> RunLoggedTransient(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                         PeriodLog& log, const PeriodSamplesCallback& onPeriod,
                                         const ProgressCallback& progress = {},
                                         TransientSteps steps = TransientSteps::UntilRepeat);

/// Runs periods `first` to `last` of a logged run again in `buffers` (reallocated to N + 2 zeros, as the run began),
/// from the first one's start (a copy's from its original's), and hands each to `onPeriod` with bit for bit the
/// samples the run had.
void ReplayPeriods(const CircuitParameters& parameters, double dt, const PeriodLog& log, std::int32_t first,
                   std::int32_t last, SampleBuffers& buffers, const ReplayCallback& onPeriod);

/// ReplayPeriods in buffers of its own.
void ReplayPeriods(const CircuitParameters& parameters, double dt, const PeriodLog& log, std::int32_t first,
                   std::int32_t last, const ReplayCallback& onPeriod);

/// The exact solution a CSV's last column, "iserie esatta [A]", is written from, or why the CSV goes without it.
struct ExactCsvColumn {
    std::optional<ExactSolution> solution; // empty where the column is left out
    std::string missing;                   // the fault that left it out

    /// Returns the solution the CSV writers take, null where the column is left out.
    const ExactSolution* get() const noexcept { return solution ? &*solution : nullptr; }

    /// Returns the bytes the column holds while a CSV of N samples a period is written, nothing where it is left out.
    std::uint64_t BytesFor(std::int32_t N) const noexcept
    {
        return solution ? static_cast<std::uint64_t>(N) * sizeof(double) : 0;
    }
};

/// Decides the exact column of a CSV of `parameters`: left out where the circuit has no exact solution and, for a
/// steady-state CSV, where it has no steady state.
ExactCsvColumn ChooseExactCsvColumn(const CircuitParameters& parameters, bool steadyState);

/// Writes the CSV of every period of a transient graph, replayed one after the other in `buffers`: the header, then
/// `periodo` and one row per sample as WriteSteadyStateCsv writes them (row 1 of period k from the state it starts from), with the exact current of period k from rest
/// last where `exact` is given (empty cells for a period where it overflows); tells `progress` the periods written and
/// raises Cancelled when it asks to stop.
void WriteTransientCsv(const CircuitParameters& parameters, double dt, const PeriodLog& log, SampleBuffers& buffers,
                       const TextSink& sink, const ProgressCallback& progress = {}, const ExactSolution* exact = nullptr);

/// Writes the CSV of the one period of a steady state: the header and one row per sample 1 to N of `buffers` as
/// CircuitSample gives it (R from `parameters`), t = (j − 1)·dt, in the shortest digits that read back to the same double, with the exact steady-state current last
/// where `exact` is given (which must have a steady state); tells `progress` the fraction written and raises Cancelled
/// when it asks to stop.
void WriteSteadyStateCsv(const CircuitParameters& parameters, double dt, const SampleBuffers& buffers, const TextSink& sink,
                         const ProgressCallback& progress = {}, const ExactSolution* exact = nullptr);

} // namespace rlc
