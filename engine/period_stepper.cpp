/*
 * Integrates a series RLC circuit driven by a two-level square wave, storing the source voltage,
 * current, capacitor voltage and inductor voltage at each sample. The steady-state and transient
 * runs first allocate zeroed buffers, then let one runner advance them period after period, and
 * read the peak current from the same buffers. Each period overwrites the previous one and leaves
 * its final state at sample 1, from which the next continues. Arithmetic and index faults surface
 * as Fault with an Italian message, and a progress callback that returns false ends the run
 * through Cancelled.
 */
#include "period_stepper.h"

#include "checked_math.h"
#include "fault.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace rlc {

namespace {

constexpr std::int64_t kStepsPerPoll = std::int64_t{1} << 17; // about a millisecond of steps between progress calls
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::string IndexRange(std::size_t size)
{
    // With no elements, size - 1 would wrap to a huge unsigned number, so the empty case has its
    // own wording.
    if (size == 0)
        return "i vettori dei campioni sono vuoti";
    return "gli indici vanno da 0 a " + std::to_string(size - 1);
}

enum class Statement { InductorVoltage, CapacitorVoltage, Current };

// Runs whole periods over one set of buffers; unchecked where the bounds are known to hold, checked otherwise.
class PeriodRunner {
public:
    // Parameters, buffers and callback are kept by reference and must outlive the runner. m_fast
    // is settled here once: steps run from 1 to N and write up to N + 1, so N + 2 elements
    // suffice. Resizing the buffers or changing N afterwards would invalidate that decision.
    PeriodRunner(const CircuitParameters& p, double dt, SampleBuffers& b, const ProgressCallback& progress,
                 std::int64_t periodsTotal)
        : m_p(p), m_dt(dt), m_b(b), m_progress(progress), m_periodsTotal(periodsTotal),
          m_fast(p.N >= 1 && b.size() >= static_cast<std::size_t>(p.N) + 2)
    {
    }

    // With N = 8, H1 is 4 and H2 is 5. The first half steps samples 1 to 4 at level E and writes
    // the state at 5; Copy(4, 5) then replaces it, so the second half starts at level 0 from the
    // state of sample 4. Stepping 5 to 8 writes up to index 9, which is N + 1, and Copy(8, 1)
    // hands the state to the next period.
    void Run(std::int64_t period)
    {
        m_period = period;
        const std::int32_t N = m_p.N;
        const std::int32_t H1 = RoundToLong(N / 2.0);
        const std::int32_t H2 = RoundToLong(N / 2.0 + 1.0);
        Half(1, H1, m_p.E);
        Copy(H1, H2);
        Half(H2, N, 0.0);
        Copy(N, 1);
    }

private:
    void Half(std::int64_t from, std::int64_t to, double level)
    {
        // Segments end at the half's end or when the step budget runs out, whichever is first. The
        // budget carries over between halves and periods, so short periods don't each cost a
        // callback: with N = 1000, the first poll of a run comes in period 132 at sample 72, after
        // 131072 steps.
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

    // Explicit Euler: both new values derive from the state at j, so vc and i change only after
    // both are computed. From rest with E = 10, R = L = C = 1 and dt = 0.1, the first step gives
    // vl = 10, vc = 0, i = 1 and the second vl = 9, vc = 0.1, i = 1.9. Writes of vC and iserie
    // begin at start + 1, which leaves the starting state intact for a checked redo. Keep the
    // formulas grouped as in CheckedSegment.
    bool FastSegment(std::int64_t start, std::int64_t end, double level)
    {
        double* const e = m_b.e().data();
        double* const vL = m_b.vL().data();
        double* const vC = m_b.vC().data();
        double* const iserie = m_b.iserie().data();
        const double R = m_p.R, C = m_p.C, L = m_p.L, dt = m_dt;
        double i = iserie[start];
        double vc = vC[start];
        for (std::int64_t j = start; j <= end; ++j) {
            e[j] = level;
            const double vl = (level - vc) - R * i;
            vL[j] = vl;
            const double vcNext = (dt * i) / C + vc;
            const double iNext = (dt * vl) / L + i;
            vC[j + 1] = vcNext;
            iserie[j + 1] = iNext;
            vc = vcNext;
            i = iNext;
        }
        // One test for the whole segment keeps branches out of the loop; vl needs none of its own
        // because it feeds into i.
        return std::isfinite(i) && std::isfinite(vc);
    }

    std::string PeriodText() const
    {
        return m_period > 0 ? "nel periodo " + std::to_string(m_period) : std::string("nella simulazione di un periodo");
    }

    // Returns a callable, so the message strings are built only if it is invoked and not at every
    // checked step. It captures this and must not outlive the runner.
    auto Where(Statement statement, std::int64_t j) const
    {
        return [this, statement, j] {
            const std::string s = std::to_string(j), s1 = std::to_string(j + 1);
            std::string text = PeriodText() + ", campione " + s + ", nel calcolo di ";
            switch (statement) {
            case Statement::InductorVoltage:
                text += "vL[" + s + "] = (e[" + s + "] - vC[" + s + "]) - R × iserie[" + s + "].";
                break;
            case Statement::CapacitorVoltage:
                text += "vC[" + s1 + "] = (dt × iserie[" + s + "]) / C + vC[" + s + "].";
                break;
            case Statement::Current:
                text += "iserie[" + s1 + "] = (dt × vL[" + s + "]) / L + iserie[" + s + "].";
                break;
            }
            if (statement == Statement::CapacitorVoltage && m_p.C == 0.0)
                text += " Il campo C vale 0.";
            else if (statement == Statement::Current && m_p.L == 0.0)
                text += " Il campo L vale 0.";
            else
                text += " La simulazione diverge: i valori superano l'intervallo dei numeri double"
                        " (dt troppo grande rispetto a R × C, oppure R negativa, o L e C negative).";
            return text;
        };
    }

    // Performs the same step as FastSegment, but tests every index and intermediate result, so the
    // first failing operation is reported with its sample and formula. It also serves as the
    // ordinary path when m_fast is false.
    void CheckedSegment(std::int64_t start, std::int64_t end, double level)
    {
        for (std::int64_t j = start; j <= end; ++j) {
            At(m_b.e(), j, "e") = level;
            const auto whereVL = Where(Statement::InductorVoltage, j);
            const double vl = detail::Finite(
                detail::Finite(At(m_b.e(), j, "e") - At(m_b.vC(), j, "vC"), whereVL) -
                    detail::Finite(m_p.R * At(m_b.iserie(), j, "iserie"), whereVL),
                whereVL);
            At(m_b.vL(), j, "vL") = vl;
            if (j + 1 > kInt32Max)
                throw Fault(FaultKind::Overflow, PeriodText() + ": l'indice j + 1 supera l'intervallo degli interi a 32 bit.");
            const auto whereVC = Where(Statement::CapacitorVoltage, j);
            const double vc = detail::Finite(
                detail::Quotient(detail::Finite(m_dt * At(m_b.iserie(), j, "iserie"), whereVC), m_p.C, whereVC) +
                    At(m_b.vC(), j, "vC"),
                whereVC);
            At(m_b.vC(), j + 1, "vC") = vc;
            const auto whereI = Where(Statement::Current, j);
            const double i = detail::Finite(
                detail::Quotient(detail::Finite(m_dt * At(m_b.vL(), j, "vL"), whereI), m_p.L, whereI) +
                    At(m_b.iserie(), j, "iserie"),
                whereI);
            At(m_b.iserie(), j + 1, "iserie") = i;
        }
    }

    void Copy(std::int64_t from, std::int64_t to)
    {
        const double i = At(m_b.iserie(), from, "iserie");
        At(m_b.iserie(), to, "iserie") = i;
        const double vc = At(m_b.vC(), from, "vC");
        At(m_b.vC(), to, "vC") = vc;
        const double vl = At(m_b.vL(), from, "vL");
        At(m_b.vL(), to, "vL") = vl;
    }

    double& At(std::span<double> buffer, std::int64_t index, const char* name) const
    {
        // The sign is tested before the cast, since a negative index would turn into a large
        // unsigned one.
        if (index < 0 || static_cast<std::uint64_t>(index) >= buffer.size())
            throw Fault(FaultKind::SubscriptOutOfRange, PeriodText() + ": " + name + "[" + std::to_string(index) +
                                                            "] non esiste, " + IndexRange(buffer.size()) +
                                                            " (N = " + std::to_string(m_p.N) + ").");
        return buffer[static_cast<std::size_t>(index)];
    }

    void Poll(std::int64_t sample)
    {
        if (!m_progress)
            return;
        // Periods before the current one count as whole, plus the fraction reached: sample 72 of
        // 1000 in period 132 gives 131.072. The max avoids dividing by zero when N is 0.
        const double done = static_cast<double>(m_period - 1) + static_cast<double>(sample) / std::max(1, m_p.N);
        if (!m_progress(done, m_periodsTotal))
            throw Cancelled();
    }

    const CircuitParameters& m_p;
    double m_dt;
    SampleBuffers& m_b;
    const ProgressCallback& m_progress;
    std::int64_t m_periodsTotal;
    bool m_fast;
    std::int64_t m_period = 0;
    std::int64_t m_budget = kStepsPerPoll;
};

// MemAvailable of /proc/meminfo: what the kernel can hand out without swapping, cache included.
std::optional<std::uint64_t> SystemAvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    // Each pass reads a label and its number, then drops the rest of the line, unit included. If
    // the file can't be opened or the label isn't found, the result is empty and callers skip
    // their limit check.
    while (meminfo >> key >> kib) {
        if (key == "MemAvailable:")
            return kib * 1024;
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

// Holds the replaceable probe, shared by CheckMemory and Reallocate; while it is empty they use
// the system's figure.
AvailableMemoryProbe& MemoryProbe()
{
    static AvailableMemoryProbe probe;
    return probe;
}

// Rounds up, so a nonzero need never prints as 0: 1 byte gives 1 MiB and 1048577 bytes give 2 MiB.
std::string Mebibytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

} // namespace

AvailableMemoryProbe SetAvailableMemoryProbe(AvailableMemoryProbe probe)
{
    return std::exchange(MemoryProbe(), std::move(probe));
}

void CheckMemory(std::uint64_t bytes, std::string_view purpose)
{
    const std::optional<std::uint64_t> available = MemoryProbe() ? MemoryProbe()() : SystemAvailableMemory();
    // Dividing before multiplying keeps the product from overflowing. With 8 GiB available,
    // exactly 6 GiB still passes.
    if (available && bytes > *available / 4 * 3)
        throw Fault(FaultKind::OutOfMemory, std::string(purpose) + ": servono " + Mebibytes(bytes) +
                                                ", ne sono disponibili " + Mebibytes(*available) + ".");
}

void SampleBuffers::Reallocate(std::int32_t N)
{
    // Must come before any N + 1, which would overflow a signed 32-bit integer here.
    if (N == std::numeric_limits<std::int32_t>::max())
        throw Fault(FaultKind::Overflow, "nel calcolo di N + 1, l'ultimo indice dei vettori dei campioni (N = " +
                                             std::to_string(N) + ").");
    // Refuses N of -2 and below; N = -1 passes and gives one element per buffer.
    if (N + 1 < 0)
        throw Fault(FaultKind::InvalidArgument,
                    "nel ridimensionamento dei vettori dei campioni: gli indici da 0 a N + 1 = " + std::to_string(N + 1) +
                        " non formano un intervallo (N = " + std::to_string(N) + ").");
    const std::size_t count = static_cast<std::size_t>(N) + 2;
    // For N = 1000000 this is 4 × 1000002 × 8 = 32000064 bytes, shown as 31 MiB.
    const std::uint64_t bytes = 4 * count * sizeof(double);
    const auto tooLarge = [&](std::string available) {
        return Fault(FaultKind::OutOfMemory, "per i vettori dei campioni: servono " + Mebibytes(bytes) + available +
                                                 " (N = " + std::to_string(N) + "). Ridurre N.");
    };
    // The old buffers go back to the system first, so they count as available.
    const std::uint64_t released = 4 * size() * sizeof(double);
    // Swapping with a temporary gives up the capacity, which clear() would keep. size() has to be
    // read before this, and a refusal further down leaves the buffers empty.
    for (auto* buffer : {&m_e, &m_iserie, &m_vC, &m_vL})
        std::vector<double>().swap(*buffer);
    const std::optional<std::uint64_t> available = MemoryProbe() ? MemoryProbe()() : SystemAvailableMemory();
    if (available && bytes > *available + released)
        throw tooLarge(", ne sono disponibili " + Mebibytes(*available + released));
    // An allocation may fail after some buffers have grown, so the handler empties all four to
    // keep their sizes equal. The zeros written here are the rest state the runs start from.
    try {
        for (auto* buffer : {&m_e, &m_iserie, &m_vC, &m_vL})
            buffer->assign(count, 0.0);
    } catch (const std::bad_alloc&) {
        for (auto* buffer : {&m_e, &m_iserie, &m_vC, &m_vL})
            std::vector<double>().swap(*buffer);
        throw tooLarge("");
    }
}

void SimulatePeriod(const CircuitParameters& parameters, double dt, SampleBuffers& buffers, std::int64_t period)
{
    // The temporary callback lives until the end of this full expression, which covers Run; a
    // named runner would keep a dangling reference to it.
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
    // The signed start value is replaced on the first pass by its magnitude: -3 becomes 3. If it
    // is NaN, no comparison succeeds and NaN is returned, while a NaN at a later sample is passed
    // over. With N below 1 the loop doesn't run and iserie[1] is returned as it is.
    double peak = iserie[1];
    const std::int64_t last = std::min<std::int64_t>(N, static_cast<std::int64_t>(iserie.size()) - 1);
    for (std::int64_t j = 1; j <= last; ++j)
        if (std::abs(iserie[static_cast<std::size_t>(j)]) >= peak)
            peak = std::abs(iserie[static_cast<std::size_t>(j)]);
    if (N > last)
        throw outOfRange(last + 1);
    return peak;
}

double RunSteadyState(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                      const ProgressCallback& progress)
{
    buffers.Reallocate(parameters.N);
    // Computed in 64 bits so that the range test sees the true product: NP = 21474836 passes,
    // 21474837 is refused.
    const std::int64_t count = std::int64_t{100} * parameters.NP;
    if (count > kInt32Max || count < std::numeric_limits<std::int32_t>::min())
        throw Fault(FaultKind::Overflow, "nel calcolo del numero di periodi 100 × NP: supera l'intervallo degli interi"
                                         " a 32 bit (NP = " + std::to_string(parameters.NP) + ").");
    PeriodRunner runner(parameters, dt, buffers, progress, std::max<std::int64_t>(count, 0));
    // With NP of 0 or less no period runs, and the peak is taken from the zeroed buffers.
    for (std::int64_t k = 1; k <= count; ++k)
        runner.Run(k);
    return FindPeakCurrent(buffers, parameters.N);
}

std::optional<double> RunTransient(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                   const PeriodDoneCallback& onPeriodDone, const ProgressCallback& progress)
{
    buffers.Reallocate(parameters.N);
    std::optional<double> peak;
    PeriodRunner runner(parameters, dt, buffers, progress, std::max<std::int32_t>(parameters.NP, 0));
    for (std::int32_t k = 1; k <= parameters.NP; ++k) {
        runner.Run(k);
        // The peak must be taken before the next period overwrites the samples. During the
        // callback the buffers still hold period k; with NP of 0 or less the result stays empty.
        peak = FindPeakCurrent(buffers, parameters.N);
        if (onPeriodDone)
            onPeriodDone(k, *peak);
    }
    return peak;
}

} // namespace rlc
