#include "analysis/resonance_sweep.h"

#include "core/checked_math.h"
#include "simulation/exact_solution.h"
#include "simulation/period_cycle.h"
#include "core/number_text.h"
#include "core/peak_search.h"
#include "platform/portable.h"
#include "simulation/euler_step.h"
#include "simulation/step_stability.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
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

constexpr auto kProgressInterval = std::chrono::milliseconds(5); // the caller hears of progress, and can cancel, this often
constexpr double kResonanceRegion = 2.0; // the main peak is sought between fris / 2 and 2 fris, clear of fris / 3
constexpr int kMaxIterations = 200;      // bisections and golden sections stop well before this, at the double's grain
constexpr double kInverseGolden = 0.6180339887498949;
constexpr std::size_t kRegionGrid = 65;   // the main peak's first look: steps of 2.2 % over fris / 2 to 2 fris
constexpr double kEdgeStep = 1.022;      // the walk to a band edge steps no farther, so it crosses no second edge
constexpr int kLanes = 4;                                     // circuits stepped side by side: their chains overlap
constexpr std::int32_t kMaxLaneN = 1 << 16;                   // a period of every lane stays well under a millisecond
constexpr std::int64_t kStepsPerPoll = std::int64_t{1} << 17; // about a millisecond of steps between polls

PointFault ToPointFault(const Fault& fault) { return {fault.kind(), fault.what()}; }

// Whether the lanes step these parameters as RunSteadyState would: whole periods of steps from a period-start state
// of iserie[1] and vC[1] alone, at least one of them; everything else goes to RunSteadyState itself.
bool LanesSuit(const CircuitParameters& p)
{
    return p.N >= 3 && p.N <= kMaxLaneN && p.NP >= 1 && p.NP <= std::numeric_limits<std::int32_t>::max() / 100;
}

constexpr std::size_t kLaneStateWords = 2; // iserie[1] and vC[1]

// Each lane keeps one buffer of a period's iserie and its period-start states.
std::uint64_t LaneBytes(const CircuitParameters& p)
{
    return LanesSuit(p) ? kLanes * (SampleBuffers::ColumnBytes(p.N) + PeriodCycleFinder::MaxBytes(kLaneStateWords)) : 0;
}

// Up to kLanes circuits that differ only in dt, each from rest for 100 × NP periods with the stepper's statements in
// the stepper's order, so that each ends with the bits RunSteadyState gives; a lane whose state leaves the double range
// is handed back, for RunSteadyState to name its fault.
class LaneStepper {
public:
    LaneStepper(const CircuitParameters& p, std::int64_t remembered)
        : m_E(p.E), m_R(p.R), m_C(p.C), m_L(p.L), m_N(p.N), m_H1(RoundToLong(p.N / 2.0)),
          m_H2(RoundToLong(p.N / 2.0 + 1.0)), m_total(std::int64_t{100} * p.NP),
          m_iserie(static_cast<std::size_t>(kLanes) * (static_cast<std::size_t>(p.N) + 2)),
          m_cycles(kLanes, PeriodCycleFinder(kLaneStateWords, remembered))
    {
    }

    bool Busy(int lane) const { return m_lanes[lane].busy; }
    bool Idle() const
    {
        return std::none_of(std::begin(m_lanes), std::end(m_lanes), [](const Lane& lane) { return lane.busy; });
    }

    std::int64_t StepsPerPeriod() const { return kLanes * std::int64_t{m_N}; }

    // Starts point `point` at rest in a free lane.
    void Start(int lane, std::size_t point, double dt)
    {
        m_lanes[lane] = Lane{.busy = true, .point = point};
        m_dt[lane] = dt;
        m_i[lane] = 0.0;
        m_vc[lane] = 0.0;
        for (std::int32_t j = 0; j < m_N + 2; ++j)
            m_iserie[Index(j, lane)] = 0.0;
        m_cycles[static_cast<std::size_t>(lane)].Restart(StateBits(lane));
    }

    // Runs one period of every lane; `finished`(point, peak) hears of each lane that ends, with no peak if it diverged.
    template <class Finished>
    void Period(const Finished& finished)
    {
        double i[kLanes], vc[kLanes], iAt[kLanes], vcAt[kLanes], dt[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            i[l] = m_i[l];
            vc[l] = m_vc[l];
            dt[l] = m_lanes[l].busy ? m_dt[l] : 0.0; // a free lane stays at rest
            iAt[l] = i[l];
            vcAt[l] = vc[l];
        }
        double* const out = m_iserie.data();
        Half(1, m_H1, m_E, i, vc, iAt, vcAt, dt, out);
        for (int l = 0; l < kLanes; ++l) {
            i[l] = iAt[l];
            vc[l] = vcAt[l];
            out[Index(m_H2, l)] = i[l];
        }
        Half(m_H2, m_N, 0.0, i, vc, iAt, vcAt, dt, out);
        for (int l = 0; l < kLanes; ++l) {
            m_i[l] = iAt[l];
            m_vc[l] = vcAt[l];
            out[Index(1, l)] = iAt[l];
        }
        for (int l = 0; l < kLanes; ++l)
            if (m_lanes[l].busy && Ended(l)) {
                m_lanes[l].busy = false;
                finished(l, m_lanes[l].point, std::isfinite(m_i[l]) && std::isfinite(m_vc[l]) ? std::optional(Peak(l))
                                                                                           : std::nullopt);
            }
    }

private:
    struct Lane {
        bool busy = false;
        std::size_t point = 0;
        std::int64_t period = 0;     // periods run
        std::int64_t remaining = -1; // periods left once a cycle is found, -1 before
    };

    std::array<std::uint64_t, kLaneStateWords> StateBits(int l) const
    {
        return {detail::BitCast<std::uint64_t>(m_i[l]), detail::BitCast<std::uint64_t>(m_vc[l])};
    }

    std::size_t Index(std::int32_t j, int lane) const
    {
        return static_cast<std::size_t>(j) * kLanes + static_cast<std::size_t>(lane);
    }

    void Half(std::int32_t from, std::int32_t to, double level, double* i, double* vc, double* iAt, double* vcAt,
              const double* dt, double* out) const
    {
        const double R = m_R, C = m_C, L = m_L;
        for (std::int32_t j = from; j <= to; ++j) {
            double* const next = out + Index(j + 1, 0);
            for (int l = 0; l < kLanes; ++l) {
                iAt[l] = i[l];
                vcAt[l] = vc[l];
                const StepResult step = EulerStep(level, vc[l], i[l], R, C, L, dt[l]);
                i[l] = step.iserie;
                vc[l] = step.vC;
                next[l] = i[l];
            }
        }
    }

    // Counts the period just run; true when the lane has run its last, has met a repeat that ends it, or diverged.
    bool Ended(int l)
    {
        Lane& lane = m_lanes[l];
        ++lane.period;
        if (!std::isfinite(m_i[l]) || !std::isfinite(m_vc[l]))
            return true;
        if (lane.period == m_total)
            return true;
        if (lane.remaining >= 0)
            return --lane.remaining == 0;
        PeriodCycleFinder& cycles = m_cycles[static_cast<std::size_t>(l)];
        const std::optional<PeriodCycle> cycle = cycles.Next(StateBits(l));
        if (!cycle)
            return false;
        if (cycle->remembered) {
            // The last period starts from the state of an earlier one, as RunSteadyState finds it: run that one again.
            const std::span<const std::uint64_t> last = cycles.State(cycle->Equivalent(m_total - 1));
            m_i[l] = detail::BitCast<double>(last[0]);
            m_vc[l] = detail::BitCast<double>(last[1]);
            lane.remaining = 1;
            return false;
        }
        // Every `length` periods from here bring back the same state: only the rest of the division is left.
        lane.remaining = (m_total - lane.period) % cycle->length;
        return lane.remaining == 0;
    }

    // FindPeakCurrent over the lane's samples 1 to N.
    double Peak(int l) const
    {
        return PeakMagnitude(1, m_N, [&](std::int64_t j) { return m_iserie[Index(static_cast<std::int32_t>(j), l)]; });
    }

    double m_E, m_R, m_C, m_L;
    std::int32_t m_N, m_H1, m_H2;
    std::int64_t m_total;
    Lane m_lanes[kLanes];
    double m_dt[kLanes] = {}, m_i[kLanes] = {}, m_vc[kLanes] = {};
    std::vector<double> m_iserie; // sample j of lane l at j × kLanes + l
    std::vector<PeriodCycleFinder> m_cycles; // each lane's period-start states
};

// The points of one sweep, computed by workers that each take the next one not yet taken.
class SweepWork {
public:
    SweepWork(const CircuitParameters& parameters, const ResonanceFigures& resonance, std::span<const double> frequencies,
              std::vector<SweepPoint>& points, bool lanes, std::int64_t remembered)
        : m_parameters(parameters), m_resonance(resonance), m_frequencies(frequencies), m_points(points),
          m_amplitude(FirstHarmonicAmplitude(parameters)), m_lanes(lanes && LanesSuit(parameters)),
          m_remembered(remembered)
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
                cancelled = !progress(static_cast<double>(m_done.load()), Total());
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
        if (cancelled || (progress && !progress(static_cast<double>(m_points.size()), Total())))
            throw Cancelled();
    }

private:
    std::int64_t Total() const { return static_cast<std::int64_t>(m_points.size()); }

    // The one worker is this thread, which a thread of its own would only keep waiting.
    void RunHere(const ProgressCallback& progress)
    {
        if (!progress)
            return ComputePoints({}, [] { return true; });
        const auto tell = [&] { return progress(static_cast<double>(m_done.load(std::memory_order_relaxed)), Total()); };
        ComputePoints([&](double, std::int64_t) { return tell(); }, tell);
    }

    void Work() noexcept
    {
        try {
            const auto keepGoing = [this] { return !m_stop.load(std::memory_order_relaxed); };
            ComputePoints([&](double, std::int64_t) { return keepGoing(); }, keepGoing);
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

    // Whether RunSteadyState would step the point at f rather than refuse it as unstable before its first step.
    bool SteppedStably(double f, double dt) const
    {
        CircuitParameters at = m_parameters;
        at.f = f;
        const std::optional<StepStability> stability = AnalyzeStepStability(at, dt);
        return !stability || stability->stable;
    }

    // Computes points taken one at a time until none is left; `stepping` goes to RunSteadyState, `poll` is asked after
    // each point and about every millisecond of the lanes, and either stops the work by returning false.
    void ComputePoints(const ProgressCallback& stepping, const std::function<bool()>& poll)
    {
        SampleBuffers buffers;
        const auto take = [this]() -> std::optional<std::size_t> {
            // Highest f first: its transient fades over the most periods, so the costly points do not come last.
            const std::size_t taken = m_next.fetch_add(1, std::memory_order_relaxed);
            return taken < m_points.size() ? std::optional(m_points.size() - 1 - taken) : std::nullopt;
        };
        const auto done = [&](std::size_t k, SweepPoint point) {
            m_points[k] = std::move(point);
            m_done.fetch_add(1, std::memory_order_relaxed);
            if (!poll())
                throw Cancelled();
        };
        if (!m_lanes) {
            while (const std::optional<std::size_t> k = take())
                done(*k, Point(m_frequencies[*k], [&](const CircuitParameters& at, double dt) {
                         return std::optional(RunSteadyState(at, dt, buffers, stepping));
                     }));
            return;
        }
        LaneStepper lanes(m_parameters, m_remembered);
        std::vector<SweepPoint> started(kLanes); // the points under way, all but their simulated peak
        bool more = true;
        std::int64_t budget = kStepsPerPoll;
        for (;;) {
            for (int l = 0; l < kLanes && more; ++l) {
                while (!lanes.Busy(l) && more) {
                    const std::optional<std::size_t> k = take();
                    if (!k) {
                        more = false;
                        break;
                    }
                    // A point whose dt faults is finished at once, as the compute command stops there.
                    std::optional<double> dt;
                    SweepPoint point = Point(m_frequencies[*k], [&](const CircuitParameters&, double step) {
                        dt = step;
                        return std::optional<double>();
                    });
                    if (dt && SteppedStably(m_frequencies[*k], *dt)) {
                        started[static_cast<std::size_t>(l)] = std::move(point);
                        lanes.Start(l, *k, *dt);
                    } else if (dt) { // refused before any step: the stepper's own fault
                        done(*k, Point(m_frequencies[*k], [&](const CircuitParameters& at, double step) {
                                 return std::optional(RunSteadyState(at, step, buffers, stepping));
                             }));
                    } else {
                        done(*k, std::move(point));
                    }
                }
            }
            if (lanes.Idle())
                return;
            lanes.Period([&](int l, std::size_t k, std::optional<double> peak) {
                SweepPoint point = std::move(started[static_cast<std::size_t>(l)]);
                point.simulated = peak;
                if (!peak) // diverged: the stepper itself names the fault, at the step where it arises
                    point = Point(point.f, [&](const CircuitParameters& at, double dt) {
                        return std::optional(RunSteadyState(at, dt, buffers, stepping));
                    });
                done(k, std::move(point));
            });
            budget -= lanes.StepsPerPeriod();
            if (budget <= 0) {
                budget = kStepsPerPoll;
                if (!poll())
                    throw Cancelled();
            }
        }
    }

    static double FirstHarmonicAmplitude(const CircuitParameters& p)
    {
        return std::abs(detail::Finite(2.0 / std::numbers::pi * (p.E / p.R), [&] {
            return "nel calcolo della prima armonica 2E/(πR): supera l'intervallo dei numeri double (E = " +
                   detail::ShortText(p.E) + ", R = " + detail::ShortText(p.R) + ").";
        }));
    }

    // The point at f with the simulated peak that `simulate`(parameters at f, dt) gives, or the fault it raises.
    template <class Simulate>
    SweepPoint Point(double f, const Simulate& simulate) const
    {
        CircuitParameters at = m_parameters;
        at.f = f;
        SweepPoint point;
        point.f = f;
        // ComputeResonance has succeeded for these values already: what follows is the rest of a compute command.
        try {
            point.simulated = simulate(at, ComputeTimeStep(at));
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
    bool m_lanes;                      // step kLanes points side by side
    std::int64_t m_remembered;         // period-start states each lane remembers to find its first repeat

    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_done{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_finished;
    unsigned m_running = 0;     // guarded by m_mutex
    std::exception_ptr m_error; // guarded by m_mutex; read after every worker has been joined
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

// The edge at f, where the exact curve crosses the level: its value where the sweep's range holds it, else its side.
BandEdge EdgeAt(const ResonanceSweep& sweep, double f)
{
    const double lowest = sweep.points.front().f, highest = sweep.points.back().f;
    if (f >= lowest && f <= highest)
        return {f, false, false};
    return {std::nullopt, true, f > highest};
}

// Walks the exact curve from the maximum at fPeak by `direction` (-1 down, +1 up), over the sweep's points and steps of
// kEdgeStep between them, to the first frequency below `level`, and bisects between it and the last one above. The
// walk ends at the range's end on that side: the curve stays above the level there, and the edge is beyond it.
BandEdge FindBandEdge(const ResonanceSweep& sweep, double fPeak, int direction, double level)
{
    const std::vector<SweepPoint>& points = sweep.points;
    const bool down = direction < 0;
    const double end = down ? points.front().f : points.back().f;
    if (down ? fPeak <= end : fPeak >= end)
        return {std::nullopt, true, !down}; // the band's edge on this side is past the range's end
    // The sweep's first point strictly beyond fPeak on this side.
    std::ptrdiff_t next = down ? std::lower_bound(points.begin(), points.end(), fPeak,
                                                  [](const SweepPoint& point, double f) { return point.f < f; }) -
                                     points.begin() - 1
                               : std::upper_bound(points.begin(), points.end(), fPeak,
                                                  [](double f, const SweepPoint& point) { return f < point.f; }) -
                                     points.begin();
    double inside = fPeak;
    for (;;) {
        double candidate = down ? inside / kEdgeStep : inside * kEdgeStep;
        if (next >= 0 && next < std::ssize(points)) {
            const double f = points[static_cast<std::size_t>(next)].f;
            candidate = down ? std::max(candidate, f) : std::min(candidate, f);
        }
        candidate = down ? std::max(candidate, end) : std::min(candidate, end);
        while (next >= 0 && next < std::ssize(points) &&
               (down ? points[static_cast<std::size_t>(next)].f >= candidate
                     : points[static_cast<std::size_t>(next)].f <= candidate))
            next += direction;
        const std::optional<double> g = ExactAt(sweep.parameters, candidate);
        if (!g)
            return {};
        if (*g < level)
            return EdgeAt(sweep, BisectExact(sweep.parameters, candidate, inside, level));
        if (candidate == end)
            return {std::nullopt, true, !down};
        inside = candidate;
    }
}

// The exact curve's maximum between fris / kResonanceRegion and fris · kResonanceRegion, wherever the sweep's range
// lies: the best of a log-spaced grid there and of the sweep's own points there, refined between its neighbours.
std::optional<std::pair<double, double>> ResonanceMaximum(const ResonanceSweep& sweep)
{
    const double fris = sweep.resonance.fris;
    const double lo = fris / kResonanceRegion, hi = fris * kResonanceRegion;
    std::array<double, kRegionGrid> grid{};
    std::optional<std::size_t> best;
    std::array<std::optional<double>, kRegionGrid> values{};
    for (std::size_t k = 0; k < grid.size(); ++k) {
        grid[k] = lo * std::pow(hi / lo, static_cast<double>(k) / (kRegionGrid - 1));
        values[k] = ExactAt(sweep.parameters, grid[k]);
        if (values[k] && (!best || *values[k] > *values[*best]))
            best = k;
    }
    // The sweep's points keep their exact peaks: the best of them may stand nearer the maximum than the grid's.
    const std::vector<SweepPoint>& points = sweep.points;
    std::optional<std::size_t> bestPoint;
    for (std::size_t k = 0; k < points.size(); ++k)
        if (points[k].exact && points[k].f > lo && points[k].f < hi &&
            (!bestPoint || *points[k].exact > *points[*bestPoint].exact))
            bestPoint = k;
    if (bestPoint && (!best || *points[*bestPoint].exact > *values[*best])) {
        const std::size_t k = *bestPoint;
        const double below = k > 0 ? std::max(points[k - 1].f, lo) : lo;
        const double above = k + 1 < points.size() ? std::min(points[k + 1].f, hi) : hi;
        return MaximiseExact(sweep.parameters, below, above, {points[k].f, *points[k].exact});
    }
    if (!best)
        return std::nullopt;
    const std::size_t k = *best;
    return MaximiseExact(sweep.parameters, grid[k == 0 ? 0 : k - 1], grid[std::min(k + 1, grid.size() - 1)],
                         {grid[k], *values[k]});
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

std::uint64_t SweepPointsBytes(std::uint64_t count) noexcept
{
    constexpr std::uint64_t kDrawnPerPoint = 3 * 2 * sizeof(double); // a point of each curve, in the drawing's coordinates
    constexpr std::uint64_t kPerPoint = sizeof(double) + sizeof(SweepPoint) + kDrawnPerPoint;
    return count > std::numeric_limits<std::uint64_t>::max() / kPerPoint ? std::numeric_limits<std::uint64_t>::max()
                                                                         : count * kPerPoint;
}

void CheckSweepPointsMemory(std::uint64_t count)
{
    CheckMemory(SweepPointsBytes(count), "i punti della curva di risonanza",
                " (" + std::to_string(count) + " punti). Ridurre i punti.");
}

unsigned DefaultWorkerCount() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

LogSpacedRange CheckLogSpacedRange(double from, double to, std::int32_t count)
{
    if (!std::isfinite(from) || !std::isfinite(to) || !(from > 0.0) || !(to > from))
        throw Fault(FaultKind::InvalidArgument, "nei limiti della curva di risonanza: servono 0 < da < a, finiti (da = " +
                                                    detail::ShortText(from) + " Hz, a = " + detail::ShortText(to) + " Hz).");
    if (count < 2)
        throw Fault(FaultKind::InvalidArgument, "nei punti della curva di risonanza: ne servono almeno 2 (" +
                                                    std::to_string(count) + ").");
    CheckSweepPointsMemory(static_cast<std::uint64_t>(count));
    return {.from = from, .to = to, .count = count};
}

// In logarithms, so that no ratio of the bounds can overflow.
LogSpacedWalk::LogSpacedWalk(const LogSpacedRange& range)
    : m_range(range), m_logFrom(std::log(range.from)), m_span(std::log(range.to) - m_logFrom),
      m_last(static_cast<double>(range.count - 1))
{
}

double LogSpacedWalk::Next()
{
    const std::int32_t k = m_k++;
    if (k == 0)
        m_previous = m_range.from;
    else if (k + 1 >= m_range.count)
        m_previous = m_range.to;
    else // never below the one before, whatever exp's last bit does
        m_previous = std::clamp(std::exp(m_logFrom + m_span * (static_cast<double>(k) / m_last)), m_previous, m_range.to);
    return m_previous;
}

std::vector<double> LogSpacedFrequencies(const LogSpacedRange& range)
{
    std::vector<double> frequencies(static_cast<std::size_t>(std::max(range.count, 0)));
    LogSpacedWalk walk(range);
    for (double& f : frequencies)
        f = walk.Next();
    return frequencies;
}

std::vector<double> LogSpacedFrequencies(double from, double to, std::int32_t count)
{
    return LogSpacedFrequencies(CheckLogSpacedRange(from, to, count));
}

ResonanceSweep RunResonanceSweep(const CircuitParameters& parameters, std::span<const double> frequencies,
                                 unsigned workers, const ProgressCallback& progress)
{
    return detail::RunResonanceSweep(parameters, frequencies, workers, progress, true, PeriodCycleFinder::kMaxRemembered);
}

namespace detail {

ResonanceSweep RunResonanceSweep(const CircuitParameters& parameters, std::span<const double> frequencies,
                                 unsigned workers, const ProgressCallback& progress, bool sideBySide,
                                 std::int64_t rememberedStates)
{
    ResonanceSweep sweep{.parameters = parameters, .resonance = ComputeResonance(parameters), .points = {}};
    CheckFrequencies(frequencies);
    const std::size_t count = frequencies.size();
    const unsigned threads = static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1)));
    // A lane left alone steps slower than RunSteadyState: side by side only where each worker has two points or more.
    const bool lanes = sideBySide && count >= 2 * std::size_t{threads};
    const std::uint64_t perWorker = SampleBuffers::BytesFor(parameters.N) + (lanes ? LaneBytes(parameters) : 0);
    // Every worker's buffers at once: each worker's own reallocation sees only its own.
    CheckMemory(threads * perWorker + count * sizeof(SweepPoint),
                "la curva di risonanza (i vettori dei campioni di " + std::to_string(threads) + " thread e " +
                    std::to_string(count) + " punti)",
                " (N = " + std::to_string(parameters.N) + "). Ridurre N, i thread o i punti.");
    // Point by point, asking between them: a caller that shows progress answers while millions of points are made.
    constexpr std::size_t kPointsPerPoll = std::size_t{1} << 16;
    sweep.points.reserve(count);
    while (sweep.points.size() < count) {
        sweep.points.resize(std::min(sweep.points.size() + kPointsPerPoll, count));
        if (progress && !progress(0.0, static_cast<std::int64_t>(count)))
            throw Cancelled();
    }
    if (count > 0)
        SweepWork(sweep.parameters, sweep.resonance, frequencies, sweep.points, lanes, rememberedStates)
            .Run(threads, progress);
    return sweep;
}

} // namespace detail

ResonanceAnalysis AnalyseResonance(const ResonanceSweep& sweep)
{
    const std::vector<SweepPoint>& points = sweep.points;
    const double fris = sweep.resonance.fris;
    ResonanceAnalysis analysis;
    analysis.simulatedFaults = FaultedRanges(points, &SweepPoint::simulatedFault);
    analysis.exactFaults = FaultedRanges(points, &SweepPoint::exactFault);

    if (!points.empty())
        if (const std::optional<std::pair<double, double>> peak = ResonanceMaximum(sweep)) {
            analysis.fPeak = peak->first;
            analysis.exactPeak = peak->second;
            const double level = peak->second / std::numbers::sqrt2;
            analysis.f1 = FindBandEdge(sweep, peak->first, -1, level);
            analysis.f2 = FindBandEdge(sweep, peak->first, +1, level);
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
