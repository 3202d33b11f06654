#include "simulation/period_stepper.h"

#include "core/checked_math.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "core/peak_search.h"
#include "platform/portable.h"
#include "simulation/euler_step.h"
#include "simulation/period_cycle.h"
#include "simulation/step_stability.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rlc {

namespace {

constexpr std::int64_t kStepsPerPoll = std::int64_t{1} << 17; // about a millisecond of steps between progress calls
constexpr std::int64_t kStepsPerPeriod = 4; // what the copies and the bookkeeping of a period cost, counted in steps
constexpr std::int32_t kCopiesPerPoll = 1 << 10; // copied periods between progress calls, a power of two
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::string IndexRange(std::size_t size)
{
    if (size == 0)
        return "i vettori dei campioni sono vuoti";
    return "gli indici vanno da 0 a " + std::to_string(size - 1);
}

// Runs whole periods over one set of buffers; unchecked where the bounds are known to hold, checked otherwise.
class PeriodRunner {
public:
    PeriodRunner(const CircuitParameters& p, double dt, SampleBuffers& b, const ProgressCallback& progress,
                 std::int64_t periodsTotal)
        : m_parameters(p), m_dt(dt), m_buffers(b), m_progress(progress), m_periodsTotal(periodsTotal),
          m_fast(p.N >= 1 && b.size() >= static_cast<std::size_t>(p.N) + 2), m_H1(RoundToLong(p.N / 2.0)),
          m_H2(RoundToLong(p.N / 2.0 + 1.0))
    {
    }

    void Run(std::int64_t period)
    {
        m_period = period;
        const std::int32_t N = m_parameters.N;
        Half(1, m_H1, m_parameters.E);
        Copy(m_H1, m_H2);
        Half(m_H2, N, 0.0);
        Copy(N, 1);
        // Periods of few or no steps still cost time, so they too bring the next poll nearer.
        m_budget -= kStepsPerPeriod;
        if (m_budget <= 0) {
            Report(static_cast<double>(m_period));
            m_budget = kStepsPerPoll;
        }
    }

    // Tells the progress callback `done` periods out of the run's total, raising Cancelled when it asks to stop.
    void Report(double done) const
    {
        if (m_progress && !m_progress(done, m_periodsTotal))
            throw Cancelled();
    }

private:
    void Half(std::int64_t from, std::int64_t to, double level)
    {
        for (std::int64_t start = from; start <= to;) {
            const std::int64_t end = std::min(to, start + m_budget - 1);
            // A fault leaves the state inf or NaN from then on, so the segment is redone checked to name it.
            if (!(m_fast && FastSegment(start, end, level)))
                CheckedSegment(start, end, level);
            m_budget -= end - start + 1;
            if (m_budget == 0) {
                Poll(end);
                m_budget = kStepsPerPoll;
            }
            start = end + 1;
        }
    }

    bool FastSegment(std::int64_t start, std::int64_t end, double level)
    {
        double* const e = m_buffers.e().data();
        double* const vL = m_buffers.vL().data();
        double* const vC = m_buffers.vC().data();
        double* const iserie = m_buffers.iserie().data();
        const double R = m_parameters.R, C = m_parameters.C, L = m_parameters.L, dt = m_dt;
        double i = iserie[start];
        double vc = vC[start];
        for (std::int64_t j = start; j <= end; ++j) {
            e[j] = level;
            const StepResult next = EulerStep(level, vc, i, R, C, L, dt);
            vL[j] = next.vL;
            vC[j + 1] = next.vC;
            iserie[j + 1] = next.iserie;
            vc = next.vC;
            i = next.iserie;
        }
        return std::isfinite(i) && std::isfinite(vc);
    }

    std::string PeriodText() const
    {
        return m_period > 0 ? "nel periodo " + std::to_string(m_period) : std::string("nella simulazione di un periodo");
    }

    auto Where(StepStatement statement, std::int64_t j) const
    {
        return [this, statement, j] {
            const std::string s = std::to_string(j), s1 = std::to_string(j + 1);
            std::string text = PeriodText() + ", campione " + s + ", nel calcolo di ";
            switch (statement) {
            case StepStatement::InductorVoltage:
                text += "vL[" + s + "] = (e[" + s + "] - vC[" + s + "]) - R × iserie[" + s + "].";
                break;
            case StepStatement::CapacitorVoltage:
                text += "vC[" + s1 + "] = (dt × iserie[" + s + "]) / C + vC[" + s + "].";
                break;
            case StepStatement::Current:
                text += "iserie[" + s1 + "] = (dt × vL[" + s + "]) / L + iserie[" + s + "].";
                break;
            }
            if (statement == StepStatement::CapacitorVoltage && m_parameters.C == 0.0)
                text += " Il campo C vale 0.";
            else if (statement == StepStatement::Current && m_parameters.L == 0.0)
                text += " Il campo L vale 0.";
            else
                text += " La simulazione diverge: i valori superano l'intervallo dei numeri double"
                        " (dt troppo grande rispetto a R × C, oppure R negativa, o L e C negative).";
            return text;
        };
    }

    // Checks each operation and writes each statement's value as soon as it is computed, as a fault leaves them.
    class CheckedArithmetic {
    public:
        CheckedArithmetic(const PeriodRunner& runner, std::int64_t j) : m_runner(runner), m_j(j) {}

        double Value(double r, StepStatement statement) const { return detail::Finite(r, m_runner.Where(statement, m_j)); }

        double Divide(double a, double b, StepStatement statement) const
        {
            return detail::Quotient(a, b, m_runner.Where(statement, m_j));
        }

        void Done(StepStatement statement, double value) const
        {
            using enum SampleColumn;
            switch (statement) {
            case StepStatement::InductorVoltage:
                m_runner.At(vL, m_j) = value;
                if (m_j + 1 > kInt32Max)
                    throw Fault(FaultKind::Overflow,
                                m_runner.PeriodText() + ": l'indice j + 1 supera l'intervallo degli interi a 32 bit.");
                break;
            case StepStatement::CapacitorVoltage: m_runner.At(vC, m_j + 1) = value; break;
            case StepStatement::Current: m_runner.At(iserie, m_j + 1) = value; break;
            }
        }

    private:
        const PeriodRunner& m_runner;
        std::int64_t m_j;
    };

    void CheckedSegment(std::int64_t start, std::int64_t end, double level)
    {
        using enum SampleColumn;
        for (std::int64_t j = start; j <= end; ++j) {
            At(e, j) = level;
            const double vc = At(vC, j), i = At(iserie, j);
            const CheckedArithmetic checked(*this, j);
            EulerStep(level, vc, i, m_parameters.R, m_parameters.C, m_parameters.L, m_dt, checked);
        }
    }

    void Copy(std::int64_t from, std::int64_t to)
    {
        for (const SampleColumn c : {SampleColumn::iserie, SampleColumn::vC, SampleColumn::vL}) {
            const double x = At(c, from);
            At(c, to) = x;
        }
    }

    double& At(SampleColumn c, std::int64_t index) const
    {
        const std::span<double> buffer = m_buffers.column(c);
        if (index < 0 || static_cast<std::uint64_t>(index) >= buffer.size())
            throw Fault(FaultKind::SubscriptOutOfRange, PeriodText() + ": " + std::string(ColumnName(c)) + "[" +
                                                            std::to_string(index) + "] non esiste, " +
                                                            IndexRange(buffer.size()) +
                                                            " (N = " + std::to_string(m_parameters.N) + ").");
        return buffer[static_cast<std::size_t>(index)];
    }

    void Poll(std::int64_t sample)
    {
        Report(static_cast<double>(m_period - 1) + static_cast<double>(sample) / std::max(1, m_parameters.N));
    }

    const CircuitParameters& m_parameters;
    double m_dt;
    SampleBuffers& m_buffers;
    const ProgressCallback& m_progress;
    std::int64_t m_periodsTotal;
    bool m_fast;
    std::int32_t m_H1; // last sample of the half with the source high
    std::int32_t m_H2; // first sample of the half with the source low
    std::int64_t m_period = 0;
    std::int64_t m_budget = kStepsPerPoll;
};

// The bit patterns of what a period reads before writing it: equal patterns give bitwise equal periods.
class PeriodStart {
public:
    explicit PeriodStart(std::span<const detail::Element> reads) : m_reads(reads) {}

    void Capture(const SampleBuffers& buffers) noexcept
    {
        for (std::size_t k = 0; k < m_reads.size(); ++k)
            m_bits[k] = detail::BitCast<std::uint64_t>(buffers.column(m_reads[k].column)[Index(k)]);
    }

    void Restore(SampleBuffers& buffers) const noexcept
    {
        for (std::size_t k = 0; k < m_reads.size(); ++k)
            buffers.column(m_reads[k].column)[Index(k)] = detail::BitCast<double>(m_bits[k]);
    }

    std::span<const std::uint64_t> bits() const noexcept { return std::span(m_bits).first(m_reads.size()); }

    void Set(std::span<const std::uint64_t> bits) noexcept { std::copy(bits.begin(), bits.end(), m_bits.begin()); }

private:
    std::size_t Index(std::size_t k) const noexcept { return static_cast<std::size_t>(m_reads[k].index); }

    std::span<const detail::Element> m_reads;
    std::array<std::uint64_t, 6> m_bits{};
};

} // namespace

namespace detail {

std::optional<std::span<const Element>> PeriodReads(std::int32_t N) noexcept
{
    // N >= 2: the first high step reads iserie[1] and vC[1]; every other read finds what a step or copy of the period wrote.
    static constexpr Element kSampleOne[] = {{SampleColumn::iserie, 1}, {SampleColumn::vC, 1}};
    // N = 1: no step; the half copy reads element 0, never written, and the period copy moves element 1 onto itself.
    static constexpr Element kSamplesZeroAndOne[] = {{SampleColumn::iserie, 0}, {SampleColumn::vC, 0}, {SampleColumn::vL, 0},
                                                     {SampleColumn::iserie, 1}, {SampleColumn::vC, 1}, {SampleColumn::vL, 1}};
    // N = 0: no step; both copies take element 0 to element 1.
    static constexpr Element kSampleZero[] = {{SampleColumn::iserie, 0}, {SampleColumn::vC, 0}, {SampleColumn::vL, 0}};
    if (N >= 2)
        return kSampleOne;
    if (N == 1)
        return kSamplesZeroAndOne;
    if (N == 0)
        return kSampleZero;
    return std::nullopt; // the period copy of N = -1 reads outside the buffers
}

} // namespace detail

void SimulatePeriod(const CircuitParameters& parameters, double dt, SampleBuffers& buffers, std::int64_t period)
{
    PeriodRunner(parameters, dt, buffers, ProgressCallback{}, 1).Run(period);
}

double FindPeakCurrent(const SampleBuffers& buffers, std::int32_t N)
{
    const std::span<const double> iserie = buffers.iserie();
    const auto outOfRange = [&](std::int64_t j) {
        return Fault(FaultKind::SubscriptOutOfRange, "nella ricerca di iserie di picco: iserie[" + std::to_string(j) +
                                                         "] non esiste, " + IndexRange(iserie.size()) +
                                                         " (N = " + std::to_string(N) + ").");
    };
    if (iserie.size() < 2)
        throw outOfRange(1);
    const std::int64_t last = std::min<std::int64_t>(N, static_cast<std::int64_t>(iserie.size()) - 1);
    const double peak =
        PeakMagnitude(1, last, [&](std::int64_t j) { return iserie[static_cast<std::size_t>(j)]; });
    if (N > last)
        throw outOfRange(last + 1);
    return peak;
}

double RunSteadyState(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                      const ProgressCallback& progress)
{
    return detail::RunSteadyState(parameters, dt, buffers, progress, PeriodCycleFinder::kMaxRemembered);
}

double detail::RunSteadyState(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                              const ProgressCallback& progress, std::int64_t rememberedStates)
{
    buffers.Reallocate(parameters.N);
    const std::int64_t count = std::int64_t{100} * parameters.NP;
    if (count > kInt32Max || count < std::numeric_limits<std::int32_t>::min())
        throw Fault(FaultKind::Overflow, "nel calcolo del numero di periodi 100 × NP: supera l'intervallo degli interi"
                                         " a 32 bit (NP = " + std::to_string(parameters.NP) + ").");
    const std::int64_t total = std::max<std::int64_t>(count, 0);
    // A step that grows would leave a peak that counts the periods run rather than measuring the circuit.
    CheckStepStability(parameters, dt);
    PeriodRunner runner(parameters, dt, buffers, progress, total);
    std::int64_t k = 0;
    if (const auto reads = detail::PeriodReads(parameters.N); reads && total > 0) {
        PeriodStart state(*reads);
        state.Capture(buffers);
        PeriodCycleFinder finder(reads->size(), rememberedStates);
        finder.Restart(state.bits());
        while (k < total) {
            runner.Run(++k);
            state.Capture(buffers);
            const std::optional<PeriodCycle> cycle = finder.Next(state.bits());
            if (!cycle || k == total)
                continue;
            if (cycle->remembered) {
                // The last period starts from the state of an earlier one, which ran without a fault: run it again.
                runner.Report(static_cast<double>(total - 1));
                state.Set(finder.State(cycle->Equivalent(total - 1)));
                state.Restore(buffers);
                k = total - 1;
            } else {
                // Every `length` periods from here bring back the same state and so the same buffers.
                k = total - (total - k) % cycle->length;
                if (k < total)
                    runner.Report(static_cast<double>(k));
            }
            while (k < total)
                runner.Run(++k);
            runner.Report(static_cast<double>(total));
        }
    }
    while (k < total)
        runner.Run(++k);
    return FindPeakCurrent(buffers, parameters.N);
}

std::optional<double> RunTransient(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                   const PeriodDoneCallback& onPeriodDone, const ProgressCallback& progress)
{
    return RunTransientWithCopies(
        parameters, dt, buffers,
        [&](std::int32_t k, std::int32_t, const SampleBuffers&, double peak) {
            if (onPeriodDone)
                onPeriodDone(k, peak);
        },
        progress, TransientSteps::Every);
}

std::optional<double> RunTransientWithCopies(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                             const PeriodSamplesCallback& onPeriod, const ProgressCallback& progress,
                                             TransientSteps steps)
{
    return detail::RunTransientWithCopies(parameters, dt, buffers, onPeriod, progress, steps, kMaxCycleSampleBytes);
}

std::optional<double> detail::RunTransientWithCopies(const CircuitParameters& parameters, double dt,
                                                     SampleBuffers& buffers, const PeriodSamplesCallback& onPeriod,
                                                     const ProgressCallback& progress, TransientSteps steps,
                                                     std::uint64_t maxKeptBytes)
{
    buffers.Reallocate(parameters.N);
    const std::int32_t periods = std::max<std::int32_t>(parameters.NP, 0);
    // The buffers are calloc'ed and not yet touched, so the memory still shows them as available.
    CheckMemory(SampleBuffers::BytesFor(parameters.N) + static_cast<std::uint64_t>(periods) * sizeof(double),
                "i vettori dei campioni e i picchi dei periodi",
                " (N = " + std::to_string(parameters.N) + ", NP = " + std::to_string(parameters.NP) +
                    "). Ridurre N o NP.");
    std::optional<double> peak;
    PeriodRunner runner(parameters, dt, buffers, progress, periods);
    const auto reads = detail::PeriodReads(parameters.N);
    PeriodStart start(reads.value_or(std::span<const detail::Element>{}));
    PeriodStart lastDone = start; // the start of the last period that finished
    // The states seen, while the finder remembers them all, and the peaks of the periods they end.
    std::optional<PeriodCycleFinder> finder;
    std::vector<double> peaks;
    if (steps == TransientSteps::UntilRepeat && reads && periods > 1) {
        finder.emplace(reads->size());
        start.Capture(buffers);
        finder->Restart(start.bits());
    }
    std::optional<PeriodCycle> cycle;
    std::int32_t k = 1;
    for (; k <= parameters.NP; ++k) {
        start.Capture(buffers);
        try {
            runner.Run(k);
        } catch (const Fault&) {
            // Period k - 1 ran from lastDone's state and wrote every element period k can have written.
            if (k >= 2 && reads) {
                lastDone.Restore(buffers);
                PeriodRunner(parameters, dt, buffers, ProgressCallback{}, periods).Run(k - 1);
            }
            throw;
        }
        lastDone = start;
        peak = FindPeakCurrent(buffers, parameters.N);
        if (onPeriod)
            onPeriod(k, k, buffers, *peak);
        if (!finder)
            continue;
        PeriodStart after(*reads);
        after.Capture(buffers);
        peaks.push_back(*peak);
        cycle = finder->Next(after.bits());
        if (cycle && cycle->remembered) {
            ++k;
            break;
        }
        // Past the states remembered the cycle's periods could not be given again: every period is stepped.
        if (cycle || finder->count() >= PeriodCycleFinder::kMaxRemembered) {
            cycle.reset();
            finder.reset();
        }
    }
    if (!cycle || k > parameters.NP)
        return peak;

    // Period m starts from the state period Equivalent(m - 1) + 1 started from, so it has that period's samples.
    const auto original = [&](std::int32_t m) { return static_cast<std::int32_t>(cycle->Equivalent(m - 1) + 1); };
    const auto first = static_cast<std::int32_t>(cycle->start + 1);
    std::vector<SampleBuffers> kept;
    const std::uint64_t keptBytes = static_cast<std::uint64_t>(cycle->length) * 4 * buffers.size() * sizeof(double);
    if (keptBytes <= maxKeptBytes) {
        // Run again from rest's zeros, as the run did, so that even the elements no period writes match.
        SampleBuffers replay;
        replay.Reallocate(parameters.N);
        PeriodStart from(*reads);
        from.Set(finder->State(cycle->start));
        from.Restore(replay);
        kept.reserve(static_cast<std::size_t>(cycle->length));
        for (std::int64_t p = cycle->start + 1; p <= cycle->start + cycle->length; ++p) {
            SimulatePeriod(parameters, dt, replay, p);
            kept.push_back(replay);
        }
    }
    for (std::int32_t m = k; m <= parameters.NP; ++m) {
        const std::int32_t o = original(m);
        peak = peaks[static_cast<std::size_t>(o - 1)];
        if (kept.empty()) {
            runner.Run(m); // the same start, so the same samples
            if (onPeriod)
                onPeriod(m, o, buffers, *peak);
            continue;
        }
        if (onPeriod)
            onPeriod(m, o, kept[static_cast<std::size_t>(o - first)], *peak);
        if ((m & (kCopiesPerPoll - 1)) == 0)
            runner.Report(static_cast<double>(m));
    }
    if (!kept.empty())
        buffers = kept[static_cast<std::size_t>(original(parameters.NP) - first)];
    runner.Report(static_cast<double>(periods));
    return peak;
}

} // namespace rlc
