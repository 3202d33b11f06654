#include "resonance_sweep.h"

#include "checked_math.h"
#include "exact_solution.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <numbers>
#include <thread>
#include <utility>

namespace rlc {

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(20); // the caller hears of progress, and can cancel, this often
constexpr double kResonanceRegion = 2.0; // the main peak is sought between fris / 2 and 2 fris, clear of fris / 3
constexpr int kMaxIterations = 200;      // bisections and golden sections stop well before this, at the double's grain
constexpr double kInverseGolden = 0.6180339887498949;

std::uint64_t BufferBytes(std::int32_t N)
{
    return N < -1 ? 0 : 4 * (static_cast<std::uint64_t>(N) + 2) * sizeof(double);
}

PointFault ToPointFault(const Fault& fault) { return {fault.kind(), fault.what()}; }

// The points of one sweep, computed by workers that each take the next one not yet taken.
class SweepWork {
public:
    SweepWork(const CircuitParameters& parameters, const ResonanceFigures& resonance, std::span<const double> frequencies,
              std::vector<SweepPoint>& points)
        : m_parameters(parameters), m_resonance(resonance), m_frequencies(frequencies), m_points(points),
          m_amplitude(FirstHarmonicAmplitude(parameters))
    {
    }

    // Runs `workers` threads to the end, telling `progress` on this thread; Cancelled once it asks to stop.
    void Run(unsigned workers, const ProgressCallback& progress)
    {
        if (workers == 1)
            return RunHere(progress);
        std::vector<std::thread> threads;
        threads.reserve(workers);
        // However this ends, no worker outlives the points it writes.
        const auto joinAll = [&] {
            m_stop.store(true);
            for (std::thread& thread : threads)
                if (thread.joinable())
                    thread.join();
        };
        bool cancelled = false;
        try {
            {
                const std::lock_guard lock(m_mutex);
                m_running = workers;
            }
            for (unsigned w = 0; w < workers; ++w)
                threads.emplace_back([this] { Work(); });
            std::unique_lock lock(m_mutex);
            while (m_running > 0) {
                m_finished.wait_for(lock, kProgressInterval, [this] { return m_running == 0; });
                if (!progress)
                    continue;
                lock.unlock();
                cancelled = !progress(static_cast<double>(m_done.load()), static_cast<std::int64_t>(m_points.size()));
                lock.lock();
                if (cancelled)
                    break;
            }
        } catch (...) {
            joinAll();
            throw;
        }
        joinAll();
        if (m_error)
            std::rethrow_exception(m_error);
        if (cancelled || (progress && !progress(static_cast<double>(m_points.size()),
                                                static_cast<std::int64_t>(m_points.size()))))
            throw Cancelled();
    }

private:
    // The one worker is this thread, which a thread of its own would only keep waiting; the stepping polls progress.
    void RunHere(const ProgressCallback& progress)
    {
        const auto total = static_cast<std::int64_t>(m_points.size());
        std::size_t done = 0;
        const ProgressCallback stepping =
            progress ? ProgressCallback([&](double, std::int64_t) { return progress(static_cast<double>(done), total); })
                     : ProgressCallback();
        SampleBuffers buffers;
        for (; done < m_points.size();) {
            m_points[done] = Point(m_frequencies[done], buffers, stepping);
            ++done;
            if (progress && !progress(static_cast<double>(done), total))
                throw Cancelled();
        }
    }

    static double FirstHarmonicAmplitude(const CircuitParameters& p)
    {
        return std::abs(detail::Finite(2.0 / std::numbers::pi * (p.E / p.R), [&] {
            return "nel calcolo della prima armonica 2E/(πR): supera l'intervallo dei numeri double (E = " +
                   detail::ShortText(p.E) + ", R = " + detail::ShortText(p.R) + ").";
        }));
    }

    void Work() noexcept
    {
        try {
            SampleBuffers buffers;
            const ProgressCallback keepGoing = [this](double, std::int64_t) { return !m_stop.load(std::memory_order_relaxed); };
            while (!m_stop.load(std::memory_order_relaxed)) {
                const std::size_t k = m_next.fetch_add(1, std::memory_order_relaxed);
                if (k >= m_points.size())
                    break;
                m_points[k] = Point(m_frequencies[k], buffers, keepGoing);
                m_done.fetch_add(1, std::memory_order_relaxed);
            }
        } catch (const Cancelled&) {
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            if (!m_error)
                m_error = std::current_exception();
            m_stop.store(true);
        }
        {
            const std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_finished.notify_all();
    }

    SweepPoint Point(double f, SampleBuffers& buffers, const ProgressCallback& keepGoing) const
    {
        CircuitParameters at = m_parameters;
        at.f = f;
        SweepPoint point;
        point.f = f;
        // ComputeResonance has succeeded for these values already: what follows is the rest of a compute command.
        try {
            const double dt = ComputeTimeStep(at);
            point.simulated = RunSteadyState(at, dt, buffers, keepGoing);
        } catch (const Fault& fault) {
            point.simulatedFault = ToPointFault(fault);
        }
        try {
            point.exact = ExactSteadyStatePeak(at);
        } catch (const Fault& fault) {
            point.exactFault = ToPointFault(fault);
        }
        // hypot, not a square, so that a detuning whose square overflows still gives 0 and never NaN.
        point.firstHarmonic =
            m_amplitude / std::hypot(1.0, m_resonance.Qris * (f / m_resonance.fris - m_resonance.fris / f));
        return point;
    }

    const CircuitParameters& m_parameters;
    const ResonanceFigures& m_resonance;
    std::span<const double> m_frequencies;
    std::vector<SweepPoint>& m_points; // each element written by the one worker that took its index
    double m_amplitude;                // A, |2E/(πR)|

    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_done{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_finished;
    unsigned m_running = 0;       // guarded by m_mutex
    std::exception_ptr m_error;   // guarded by m_mutex; read after every worker has been joined
};

void CheckFrequencies(std::span<const double> frequencies)
{
    double previous = 0.0;
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
        const double f = frequencies[k];
        if (!std::isfinite(f) || !(f > 0.0) || f < previous)
            throw Fault(FaultKind::InvalidArgument,
                        "nelle frequenze della curva di risonanza: devono essere positive, finite e crescenti (f = " +
                            detail::ShortText(f) + " al punto " + std::to_string(k + 1) + ").");
        previous = f;
    }
}

// The exact peak at f, or nothing where the circuit has none there.
std::optional<double> ExactAt(const CircuitParameters& parameters, double f)
{
    CircuitParameters at = parameters;
    at.f = f;
    try {
        return ExactSteadyStatePeak(at);
    } catch (const Fault&) {
        return std::nullopt;
    }
}

// A local maximum of the exact peak over [lo, hi] by golden section, with the best of `known` if that is higher.
std::pair<double, double> MaximiseExact(const CircuitParameters& p, double lo, double hi, std::pair<double, double> known)
{
    double a = lo, b = hi;
    for (int k = 0; k < kMaxIterations && b - a > 4 * std::numeric_limits<double>::epsilon() * b; ++k) {
        const double t1 = b - (b - a) * kInverseGolden, t2 = a + (b - a) * kInverseGolden;
        const std::optional<double> g1 = ExactAt(p, t1), g2 = ExactAt(p, t2);
        if (!g1 || !g2)
            break;
        if (*g1 >= *g2)
            b = t2;
        else
            a = t1;
    }
    const double f = (a + b) / 2.0;
    const std::optional<double> g = ExactAt(p, f);
    return g && *g > known.second ? std::pair{f, *g} : known;
}

// Where the exact peak crosses `level` between `outside` (below it) and `inside` (at or above it).
double BisectExact(const CircuitParameters& p, double outside, double inside, double level)
{
    for (int k = 0; k < kMaxIterations; ++k) {
        const double middle = (outside + inside) / 2.0;
        if (middle == outside || middle == inside)
            break;
        const std::optional<double> g = ExactAt(p, middle);
        if (!g)
            break;
        (*g >= level ? inside : outside) = middle;
    }
    return (outside + inside) / 2.0;
}

// Walks from the peak by `step` (±1) to the first point below `level` and bisects between it and the last one above.
BandEdge FindBandEdge(const ResonanceSweep& sweep, std::ptrdiff_t from, std::ptrdiff_t step, double fPeak, double level)
{
    const std::vector<SweepPoint>& points = sweep.points;
    double inside = fPeak;
    for (std::ptrdiff_t j = from; j >= 0 && j < std::ssize(points); j += step) {
        const SweepPoint& point = points[static_cast<std::size_t>(j)];
        if (!point.exact)
            return {};
        if (*point.exact < level)
            return {BisectExact(sweep.parameters, point.f, inside, level), false};
        inside = point.f;
    }
    return {std::nullopt, true};
}

std::vector<FaultedRange> FaultedRanges(const std::vector<SweepPoint>& points,
                                        std::optional<PointFault> SweepPoint::*fault)
{
    std::vector<FaultedRange> ranges;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const std::optional<PointFault>& here = points[k].*fault;
        if (!here)
            continue;
        if (!ranges.empty() && ranges.back().last + 1 == k && ranges.back().kind == here->kind) {
            ranges.back().last = k;
            ranges.back().fTo = points[k].f;
        } else {
            ranges.push_back({.first = k, .last = k, .fFrom = points[k].f, .fTo = points[k].f, .kind = here->kind,
                              .message = here->message, .fromStart = k == 0, .toEnd = false});
        }
    }
    for (FaultedRange& range : ranges)
        range.toEnd = range.last + 1 == points.size();
    return ranges;
}

// The best local maximum of the exact curve among points strictly inside (lo, hi), with both neighbours known.
std::optional<std::size_t> LocalMaximum(const std::vector<SweepPoint>& points, double lo, double hi)
{
    std::optional<std::size_t> best;
    for (std::size_t k = 1; k + 1 < points.size(); ++k) {
        const SweepPoint &before = points[k - 1], &here = points[k], &after = points[k + 1];
        if (!(here.f > lo && here.f < hi) || !before.exact || !here.exact || !after.exact)
            continue;
        if (*here.exact >= *before.exact && *here.exact > *after.exact &&
            (!best || *here.exact > *points[*best].exact))
            best = k;
    }
    return best;
}

} // namespace

unsigned DefaultWorkerCount() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

std::vector<double> LogSpacedFrequencies(double from, double to, std::int32_t count)
{
    if (!std::isfinite(from) || !std::isfinite(to) || !(from > 0.0) || !(to > from))
        throw Fault(FaultKind::InvalidArgument, "nei limiti della curva di risonanza: servono 0 < da < a, finiti (da = " +
                                                    detail::ShortText(from) + " Hz, a = " + detail::ShortText(to) + " Hz).");
    if (count < 2)
        throw Fault(FaultKind::InvalidArgument, "nei punti della curva di risonanza: ne servono almeno 2 (" +
                                                    std::to_string(count) + ").");
    CheckMemory(static_cast<std::uint64_t>(count) * sizeof(double), "le frequenze della curva di risonanza",
                " (" + std::to_string(count) + " punti). Ridurre i punti.");
    std::vector<double> frequencies(static_cast<std::size_t>(count));
    // In logarithms, so that no ratio of the bounds can overflow.
    const double logFrom = std::log(from), span = std::log(to) - logFrom;
    const double last = static_cast<double>(count - 1);
    frequencies.front() = from;
    for (std::int32_t k = 1; k + 1 < count; ++k)
        frequencies[static_cast<std::size_t>(k)] =
            std::clamp(std::exp(logFrom + span * (static_cast<double>(k) / last)), frequencies[static_cast<std::size_t>(k - 1)], to);
    frequencies.back() = to;
    return frequencies;
}

ResonanceSweep RunResonanceSweep(const CircuitParameters& parameters, std::span<const double> frequencies,
                                 unsigned workers, const ProgressCallback& progress)
{
    ResonanceSweep sweep{.parameters = parameters, .resonance = ComputeResonance(parameters), .points = {}};
    CheckFrequencies(frequencies);
    const std::size_t count = frequencies.size();
    const unsigned threads = static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1)));
    const std::uint64_t bytes = threads * BufferBytes(parameters.N) + count * sizeof(SweepPoint);
    // Every worker's buffers at once: each worker's own reallocation sees only its own.
    CheckMemory(bytes,
                "la curva di risonanza (i vettori dei campioni di " + std::to_string(threads) + " thread e " +
                    std::to_string(count) + " punti)",
                " (N = " + std::to_string(parameters.N) + "). Ridurre N, i thread o i punti.");
    sweep.points.resize(count);
    if (count > 0)
        SweepWork(sweep.parameters, sweep.resonance, frequencies, sweep.points).Run(threads, progress);
    return sweep;
}

ResonanceAnalysis AnalyseResonance(const ResonanceSweep& sweep)
{
    const std::vector<SweepPoint>& points = sweep.points;
    const double fris = sweep.resonance.fris;
    ResonanceAnalysis analysis;
    analysis.simulatedFaults = FaultedRanges(points, &SweepPoint::simulatedFault);
    analysis.exactFaults = FaultedRanges(points, &SweepPoint::exactFault);

    std::optional<std::size_t> top;
    for (std::size_t k = 0; k < points.size(); ++k)
        if (points[k].exact && points[k].f >= fris / kResonanceRegion && points[k].f <= fris * kResonanceRegion &&
            (!top || *points[k].exact > *points[*top].exact))
            top = k;
    if (top) {
        const std::size_t k = *top;
        std::pair<double, double> peak{points[k].f, *points[k].exact};
        if (k > 0 && k + 1 < points.size())
            peak = MaximiseExact(sweep.parameters, points[k - 1].f, points[k + 1].f, peak);
        analysis.fPeak = peak.first;
        analysis.exactPeak = peak.second;
        const double level = peak.second / std::numbers::sqrt2;
        // The first points on either side of the refined maximum, which may lie either side of point k.
        const auto above = std::upper_bound(points.begin(), points.end(), peak.first,
                                            [](double f, const SweepPoint& point) { return f < point.f; });
        const std::ptrdiff_t firstAbove = above - points.begin();
        std::ptrdiff_t lastBelow = firstAbove - 1;
        if (lastBelow >= 0 && points[static_cast<std::size_t>(lastBelow)].f == peak.first)
            --lastBelow;
        analysis.f1 = FindBandEdge(sweep, lastBelow, -1, peak.first, level);
        analysis.f2 = FindBandEdge(sweep, firstAbove, +1, peak.first, level);
        if (analysis.f1.f && analysis.f2.f && *analysis.f2.f > *analysis.f1.f)
            analysis.measuredQ = fris / (*analysis.f2.f - *analysis.f1.f);
    }

    if (!points.empty()) {
        const double lowest = points.front().f, highest = points.back().f;
        // Past n = 2K no window between fris / (n + 1) and fris / (n − 1) can hold three points.
        for (std::int64_t n = 3; fris / static_cast<double>(n - 1) > lowest && n <= 2 * std::ssize(points) + 1; n += 2) {
            const double lo = fris / static_cast<double>(n + 1), hi = fris / static_cast<double>(n - 1);
            if (lo >= highest)
                continue;
            if (const std::optional<std::size_t> k = LocalMaximum(points, lo, hi)) {
                const auto [f, exact] = MaximiseExact(sweep.parameters, points[*k - 1].f, points[*k + 1].f,
                                                      {points[*k].f, *points[*k].exact});
                analysis.subResonances.push_back({static_cast<std::int32_t>(n), f, exact});
            }
        }
    }
    return analysis;
}

} // namespace rlc
