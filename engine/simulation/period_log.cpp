/*
 * Keeps a transient run as peaks and period starts, replays it from them, and writes samples as
 * CSV text. A logged run fills the log through Append and, once the run repeats, AppendCopy;
 * Original then maps every later period back to a recorded one, and the peak and start lookups all
 * go through it. Replaying restores one start and simulates onward from there. The transient CSV
 * is written from inside such a replay, while the steady-state CSV reads one period straight from
 * the buffers; both gather rows in chunks before handing them to the sink.
 */
#include "simulation/period_log.h"

#include "simulation/exact_solution.h"
#include "simulation/period_cycle.h"
#include "core/fault.h"
#include "core/memory_guard.h"
#include "platform/portable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <optional>
#include <string>
#include <tuple>

namespace rlc {

namespace {

constexpr std::size_t kChunk = 1 << 16; // bytes gathered before they go to the sink
constexpr std::size_t kField = 32;      // room for any double or 32-bit integer and its separator
// The widest row has seven cells: the period, the time, four sample values and the exact current.
// Another column needs another field here, or m_row is too short.
constexpr std::size_t kLongestRow = 7 * kField;

std::size_t Size(std::int32_t N) noexcept { return static_cast<std::size_t>(N) + 2; }

template <class Number>
char* Put(char* out, Number value)
{
    // The limit stops one character short of the field, so the comma or newline written after the
    // number still fits.
    return detail::WriteShortest(out, out + kField - 1, value);
}

// The rows of a samples CSV, gathered into chunks for the sink.
class CsvRows {
public:
    // Keeps a reference to the sink, which must outlive this object. The header line waits in the
    // chunk and goes out with the first rows, or alone if there are none.
    CsvRows(const TextSink& sink, bool numbered, bool exact) : m_sink(sink), m_numbered(numbered), m_exact(exact)
    {
        m_chunk = numbered ? "periodo,t [s],e [V],iserie [A],vC [V],vL [V]" : "t [s],e [V],iserie [A],vC [V],vL [V]";
        m_chunk += exact ? ",iserie esatta [A]\n" : "\n";
        // A chunk is flushed once it reaches kChunk, so before a row is added it is shorter than
        // that. One longest row of extra room therefore spares any reallocation.
        m_chunk.reserve(kChunk + kLongestRow);
    }

    // Adds samples 1 to N of `buffers` as period k, with exact[j - 1] last on row j where the column is written (an
    // empty cell where `exact` is null); returns after each chunk handed on through `flushed`.
    template <class Flushed>
    void AddPeriod(std::int32_t k, std::int32_t N, double dt, const SampleBuffers& buffers, double R,
                   std::optional<std::pair<double, double>> start, const double* exact, const Flushed& flushed)
    {
        const double* const columns[] = {buffers.e().data(), buffers.iserie().data(), buffers.vC().data(),
                                         buffers.vL().data()};
        for (std::int32_t j = 1; j <= N; ++j) {
            char* out = m_row.data();
            if (m_numbered) {
                out = Put(out, k);
                *out++ = ',';
            }
            out = Put(out, static_cast<double>(j - 1) * dt);
            if (j == 1) {
                // Row 1 can't be copied from the columns like the others: by now the buffers hold
                // there the state for the next period, so the start state is put back and vL is
                // computed again.
                const SampleValues first = CircuitSample(buffers, 1, R, start);
                for (const double value : {first.e, first.iserie, first.vC, first.vL}) {
                    *out++ = ',';
                    out = Put(out, value);
                }
            } else {
                for (const double* column : columns) {
                    *out++ = ',';
                    out = Put(out, column[j]);
                }
            }
            if (m_exact) {
                *out++ = ',';
                // The comma is already written, so a null `exact` leaves an empty last cell and
                // every row keeps the header's number of columns.
                if (exact)
                    out = Put(out, exact[j - 1]);
            }
            *out++ = '\n';
            m_chunk.append(m_row.data(), out);
            if (m_chunk.size() >= kChunk) {
                Flush();
                flushed(j);
            }
        }
    }

    void Flush()
    {
        if (!m_chunk.empty())
            m_sink(m_chunk);
        m_chunk.clear();
    }

private:
    const TextSink& m_sink;
    bool m_numbered;
    bool m_exact;
    std::string m_chunk;
    std::array<char, kLongestRow> m_row{};
};

void Report(const ProgressCallback& progress, double done, std::int64_t total)
{
    // An empty callback means nobody is listening and the work goes on. Text already handed to the
    // sink stays there when Cancelled is thrown.
    if (progress && !progress(done, total))
        throw Cancelled();
}

} // namespace

ExactCsvColumn ChooseExactCsvColumn(const CircuitParameters& parameters, bool steadyState)
{
    ExactCsvColumn column;
    try {
        column.solution.emplace(parameters);
        if (steadyState)
            column.solution->RequireSteadyState();
    } catch (const Fault& fault) {
        // The solution may already be in place when RequireSteadyState raises the fault, so it is
        // cleared here; otherwise get() would still offer it to the writers.
        column.solution.reset();
        column.missing = fault.what();
    }
    return column;
}

namespace {

// Room for the exact current at the N times of a period's rows, or none where no exact column is written.
std::vector<double> ExactColumn(std::int32_t N, const ExactSolution* exact)
{
    // N below 1 has to be turned away before the cast, which would make a negative N an enormous
    // count.
    if (!exact || N < 1)
        return {};
    const auto count = static_cast<std::size_t>(N);
    CheckMemory(count * sizeof(double), "la colonna della soluzione esatta");
    return std::vector<double>(count);
}

} // namespace

SampleValues CircuitSample(const SampleBuffers& buffers, std::size_t j, double R,
                           std::optional<std::pair<double, double>> start)
{
    SampleValues v{buffers.e()[j], buffers.iserie()[j], buffers.vC()[j], buffers.vL()[j]};
    if (j != 1)
        return v;
    if (start)
        std::tie(v.iserie, v.vC) = *start;
    // With e = 10, vC = 4, iserie = 2 and R = 1 this gives vL = (10 − 4) − 2 = 4, and 4 + 4 + 2 is
    // e again. Keep the brackets: another order of operations may round differently.
    v.vL = (v.e - v.vC) - R * v.iserie;
    return v;
}

std::optional<std::pair<double, double>> PeriodLog::StartState(std::int32_t k) const
{
    if (k < 1 || k > periods() + 1 || m_N < 2)
        return std::nullopt;
    // For N >= 2 the period reads iserie[1] and vC[1], in that order; a copy starts where its original did.
    const std::size_t first = static_cast<std::size_t>(Original(k) - 1) * m_reads.size();
    return std::pair{detail::BitCast<double>(m_starts[first]), detail::BitCast<double>(m_starts[first + 1])};
}

// m_starts is sized from m_reads, so m_reads must stay declared before it in the class. The log
// thus begins with one start and no peak, and keeps one start more than peaks. Where PeriodReads
// gives nothing for N, no start values are kept at all.
PeriodLog::PeriodLog(std::int32_t N)
    : m_N(N), m_reads(detail::PeriodReads(N).value_or(std::span<const detail::Element>{})), m_starts(m_reads.size(), 0)
{
    // A transient run starts from the zeros its buffers are allocated with: all bits clear.
}

std::uint64_t PeriodLog::BytesFor(std::int32_t N, std::int64_t periods) noexcept
{
    const std::uint64_t reads = detail::PeriodReads(N).value_or(std::span<const detail::Element>{}).size();
    const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(periods, 0));
    // The extra one is the start of period 1. For 100 periods with 3 reads each this is 800 + 101
    // · 3 · 8 = 3224 bytes.
    return count * sizeof(double) + (count + 1) * reads * sizeof(std::uint64_t);
}

void PeriodLog::Reserve(std::int64_t periods)
{
    const std::uint64_t wanted = BytesFor(m_N, periods);
    // Only the growth beyond what the log already holds is checked.
    if (wanted > bytes())
        CheckMemory(wanted - bytes(), "i picchi e gli stati iniziali dei periodi disegnati",
                    " (NP = " + std::to_string(periods) + "). Ridurre NP.");
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(periods, 0));
    m_peaks.reserve(count);
    m_starts.reserve((count + 1) * m_reads.size());
}

void PeriodLog::Append(double peak, const SampleBuffers& buffers)
{
    // The cycle is taken to end at the last recorded period. One more recording would lengthen it
    // and change which original each logged copy stands for.
    if (m_copies > 0)
        throw Fault(FaultKind::InvalidArgument, "nel registro dei periodi: dopo le copie del ciclo non si registra un "
                                                "periodo nuovo.");
    if (buffers.size() != Size(m_N))
        throw Fault(FaultKind::InvalidArgument, "nel registro dei periodi: i vettori dei campioni hanno " +
                                                    std::to_string(buffers.size()) + " elementi, non N + 2 = " +
                                                    std::to_string(Size(m_N)) + ".");
    // Room for at most eight reads a period; a longer list from PeriodReads needs a larger array
    // here.
    std::array<std::uint64_t, 8> start{};
    for (std::size_t r = 0; r < m_reads.size(); ++r)
        start[r] = detail::BitCast<std::uint64_t>(buffers.column(m_reads[r].column)[static_cast<std::size_t>(m_reads[r].index)]);
    m_peaks.push_back(peak);
    try {
        m_starts.insert(m_starts.end(), start.begin(), start.begin() + static_cast<std::ptrdiff_t>(m_reads.size()));
    } catch (...) {
        // Peaks and starts must grow together, since recorded() counts the peaks and the starts
        // are indexed by period. If the insertion fails, the peak is taken back and the log is as
        // it was.
        m_peaks.pop_back();
        throw;
    }
}

void PeriodLog::AppendCopy(std::int32_t original)
{
    const std::int32_t k = periods() + 1;
    // With 5 periods recorded, a first copy of period 3 fixes the cycle as 3 to 5. Period 6 then
    // has to copy 3, period 7 copies 4, period 8 copies 5 and period 9 copies 3 again; anything
    // else is refused below. An original outside the recorded periods leaves the cycle unset and
    // is refused too.
    if (m_cycleFirst == 0 && original >= 1 && original <= recorded())
        m_cycleFirst = original;
    if (m_cycleFirst == 0 || Original(k) != original)
        throw Fault(FaultKind::InvalidArgument, "nel registro dei periodi: il periodo " + std::to_string(k) +
                                                    " non può copiare il periodo " + std::to_string(original) + ".");
    ++m_copies;
}

std::int32_t PeriodLog::Original(std::int32_t k) const noexcept
{
    if (m_cycleFirst == 0 || k <= recorded())
        return k;
    // Worked in 64 bits so that no step can overflow. With a cycle from 3 to 5 the length is 3,
    // and period 10 gives 3 + 7 % 3 = 4.
    const std::int64_t length = std::int64_t{recorded()} - m_cycleFirst + 1;
    return static_cast<std::int32_t>(m_cycleFirst + (std::int64_t{k} - m_cycleFirst) % length);
}

double PeriodLog::Peak(std::int32_t k) const
{
    if (k < 1 || k > periods())
        throw Fault(FaultKind::SubscriptOutOfRange, "nel registro dei periodi: il periodo " + std::to_string(k) +
                                                        " non c'è, i periodi vanno da 1 a " +
                                                        std::to_string(periods()) + ".");
    return m_peaks[static_cast<std::size_t>(Original(k) - 1)];
}

void PeriodLog::RestoreStart(std::int32_t k, SampleBuffers& buffers) const
{
    if (k < 1 || k > periods() + 1)
        throw Fault(FaultKind::SubscriptOutOfRange, "nel registro dei periodi: il periodo " + std::to_string(k) +
                                                        " non ha uno stato iniziale, i periodi vanno da 1 a " +
                                                        std::to_string(periods() + 1) + ".");
    if (buffers.size() != Size(m_N))
        throw Fault(FaultKind::InvalidArgument, "nel registro dei periodi: i vettori dei campioni hanno " +
                                                    std::to_string(buffers.size()) + " elementi, non N + 2 = " +
                                                    std::to_string(Size(m_N)) + ".");
    // The start after the last period recorded is the cycle's first start again, and every copy's is its original's.
    const std::size_t first = static_cast<std::size_t>(Original(k) - 1) * m_reads.size();
    // Writes just the elements a period reads at its start and leaves the rest alone, so a caller
    // who needs the whole buffers to match the run must clear them first.
    for (std::size_t r = 0; r < m_reads.size(); ++r)
        buffers.column(m_reads[r].column)[static_cast<std::size_t>(m_reads[r].index)] =
            detail::BitCast<double>(m_starts[first + r]);
}

std::size_t PeriodLog::bytes() const noexcept
{
    // Counts capacity rather than size, so that Reserve does not ask again for room already set
    // aside.
    return m_peaks.capacity() * sizeof(double) + m_starts.capacity() * sizeof(std::uint64_t);
}

std::optional<double> RunLoggedTransient(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                         PeriodLog& log, const PeriodDoneCallback& onPeriodDone,
                                         const ProgressCallback& progress)
{
    log = PeriodLog(parameters.N);
    // Room for all NP periods is taken before the run starts, so a shortage shows up here and not
    // midway. The log passed in has already been replaced by then.
    log.Reserve(parameters.NP);
    return RunTransient(
        parameters, dt, buffers,
        [&](std::int32_t k, double peak) {
            log.Append(peak, buffers);
            if (onPeriodDone)
                onPeriodDone(k, peak);
        },
        progress);
}

std::optional<double> RunLoggedTransient(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                         PeriodLog& log, const PeriodSamplesCallback& onPeriod,
                                         const ProgressCallback& progress, TransientSteps steps)
{
    log = PeriodLog(parameters.N);
    // Room for the periods before a repeat can be found; a run that never repeats grows the log as it goes.
    log.Reserve(std::min<std::int64_t>(parameters.NP, PeriodCycleFinder::kMaxRemembered));
    return RunTransientWithCopies(
        parameters, dt, buffers,
        [&](std::int32_t k, std::int32_t original, const SampleBuffers& samples, double peak) {
            // A period that is its own original was simulated and is recorded with its end state;
            // a copy adds only to the count. Logging before the callback lets it already find
            // period k in the log.
            if (original == k) {
                log.Append(peak, samples);
            } else {
                log.AppendCopy(original);
            }
            if (onPeriod)
                onPeriod(k, original, samples, peak);
        },
        progress, steps);
}

void ReplayPeriods(const CircuitParameters& parameters, double dt, const PeriodLog& log, std::int32_t first,
                   std::int32_t last, SampleBuffers& buffers, const ReplayCallback& onPeriod)
{
    if (parameters.N != log.N())
        throw Fault(FaultKind::InvalidArgument, "nel registro dei periodi: è stato fatto per N = " +
                                                    std::to_string(log.N()) + ", non per N = " +
                                                    std::to_string(parameters.N) + ".");
    // Comes before the range check, so an empty log replayed from 1 to 0 is no fault: the callback
    // is not called and the buffers stay untouched.
    if (first > last)
        return;
    if (first < 1 || last > log.periods())
        throw Fault(FaultKind::SubscriptOutOfRange, "nel registro dei periodi: i periodi da " + std::to_string(first) +
                                                        " a " + std::to_string(last) +
                                                        " non sono tutti registrati, ci sono i periodi da 1 a " +
                                                        std::to_string(log.periods()) + ".");
    // Fresh zeros, as the run had, so that even the elements no period writes match.
    buffers.Reallocate(parameters.N);
    // Only the first period needs its start restored. Each later one goes on from what the one
    // before left in the buffers, so the loop must run in order and `onPeriod` gets the buffers as
    // const.
    log.RestoreStart(first, buffers);
    for (std::int32_t k = first; k <= last; ++k) {
        SimulatePeriod(parameters, dt, buffers, k);
        if (onPeriod)
            onPeriod(k, buffers);
    }
}

void ReplayPeriods(const CircuitParameters& parameters, double dt, const PeriodLog& log, std::int32_t first,
                   std::int32_t last, const ReplayCallback& onPeriod)
{
    SampleBuffers buffers;
    ReplayPeriods(parameters, dt, log, first, last, buffers, onPeriod);
}

void WriteTransientCsv(const CircuitParameters& parameters, double dt, const PeriodLog& log, SampleBuffers& buffers,
                       const TextSink& sink, const ProgressCallback& progress, const ExactSolution* exact)
{
    const std::int32_t N = log.N();
    const std::int32_t total = log.periods();
    std::vector<double> column = ExactColumn(N, exact);
    CsvRows rows(sink, true, exact != nullptr);
    ReplayPeriods(parameters, dt, log, 1, total, buffers, [&](std::int32_t k, const SampleBuffers& period) {
        bool known = false;
        if (exact) {
            try {
                // Sampled for k itself even where the period is a copy, because the exact current
                // need not repeat when the simulated one does. On a fault `known` stays false, so
                // values left in the column from an earlier period are not written.
                exact->SampleTransient(k, dt, column);
                known = true;
            } catch (const Fault&) {
                // A period whose exact current overflows keeps its samples and leaves the exact cells empty.
            }
        }
        // The start comes from the log because the buffers now hold the period's end. Progress
        // counts periods with a fraction: chunk handed on at k = 3, j = 50 of N = 200 reports
        // 2.25.
        rows.AddPeriod(k, N, dt, period, parameters.R, log.StartState(k), known ? column.data() : nullptr, [&](std::int32_t j) {
            Report(progress, static_cast<double>(k - 1) + static_cast<double>(j) / N, total);
        });
    });
    rows.Flush();
    Report(progress, static_cast<double>(total), total);
}

void WriteSteadyStateCsv(const CircuitParameters& parameters, double dt, const SampleBuffers& buffers,
                         const TextSink& sink, const ProgressCallback& progress, const ExactSolution* exact)
{
    const std::int32_t N = parameters.N;
    // Rows read elements 1 to N, so larger buffers are accepted here, unlike in the log. With N
    // below 1 no row is read and only the header is written.
    if (N >= 1 && buffers.size() < Size(N))
        throw Fault(FaultKind::InvalidArgument, "nella scrittura dei campioni: i vettori hanno " +
                                                    std::to_string(buffers.size()) + " elementi, non N + 2 = " +
                                                    std::to_string(Size(N)) + ".");
    std::vector<double> column = ExactColumn(N, exact);
    // Runs before any text is gathered, so a fault raised here leaves the sink without a single
    // piece.
    if (exact)
        exact->SampleSteadyState(dt, column);
    CsvRows rows(sink, false, exact != nullptr);
    // No start is passed: in a steady state the period ends in the state it began with, so the
    // buffers' own iserie and vC serve for row 1.
    rows.AddPeriod(1, N, dt, buffers, parameters.R, std::nullopt, exact ? column.data() : nullptr,
                   [&](std::int32_t j) { Report(progress, static_cast<double>(j) / N, 1); });
    // Sends the last rows, which did not fill a chunk. The report that follows can still raise
    // Cancelled, although the whole text has been handed on.
    rows.Flush();
    Report(progress, 1.0, 1);
}

} // namespace rlc
