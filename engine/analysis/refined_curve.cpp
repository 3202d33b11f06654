#include "analysis/refined_curve.h"

#include "core/fault.h"
#include "core/memory_guard.h"
#include "simulation/exact_solution.h"
#include "simulation/period_stepper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace rlc {

namespace {

constexpr double kInverseGolden = 0.6180339887498949;
constexpr int kMaxIterations = 200;
constexpr double kSeedWidth = 6.0;     // a seeded search spans this many half-power bandwidths either side
constexpr double kStandsOut = 1e-9;    // a maximum stands above its bracket's ends by more than this, relatively:
                                       // the plateaus of a slow square wave are flat to rounding
constexpr double kSameMaximum = 1e-6;  // maxima this close, relatively, are one: a maximum's f is known to about √ε

std::optional<double> ExactAt(CircuitParameters p, double f)
{
    p.f = f;
    try {
        return ExactSteadyStatePeak(p);
    } catch (const Fault&) {
        return std::nullopt;
    }
}

// The maximum of the exact peak over [lo, hi] by golden section; nothing where it lies at an end of the bracket (no
// local maximum inside) or the curve faults there.
std::optional<CurvePoint> Maximise(const CircuitParameters& p, double lo, double hi)
{
    double a = lo, b = hi;
    for (int k = 0; k < kMaxIterations && b - a > 4 * std::numeric_limits<double>::epsilon() * b; ++k) {
        const double t1 = b - (b - a) * kInverseGolden, t2 = a + (b - a) * kInverseGolden;
        const std::optional<double> g1 = ExactAt(p, t1), g2 = ExactAt(p, t2);
        if (!g1 || !g2)
            return std::nullopt;
        if (*g1 >= *g2)
            b = t2;
        else
            a = t1;
    }
    const double f = (a + b) / 2.0;
    const std::optional<double> g = ExactAt(p, f);
    const std::optional<double> gLo = ExactAt(p, lo), gHi = ExactAt(p, hi);
    if (!g || !gLo || !gHi || !(*g > *gLo * (1.0 + kStandsOut)) || !(*g > *gHi * (1.0 + kStandsOut)))
        return std::nullopt;
    return CurvePoint{f, *g};
}

std::vector<double> Spaced(double from, double to, std::int32_t count, bool logarithmic)
{
    if (!std::isfinite(from) || !std::isfinite(to) || !(from > 0.0) || !(to > from))
        throw Fault(FaultKind::InvalidArgument, "nei limiti della curva esatta: servono 0 < da < a, finiti.");
    if (count < 2)
        throw Fault(FaultKind::InvalidArgument, "nei punti della curva esatta: ne servono almeno 2.");
    CheckMemory(static_cast<std::uint64_t>(count) * 3 * sizeof(double), "i punti della curva esatta", ".");
    std::vector<double> f(static_cast<std::size_t>(count));
    const double last = static_cast<double>(count - 1);
    for (std::int32_t k = 0; k < count; ++k) {
        const double s = static_cast<double>(k) / last;
        f[static_cast<std::size_t>(k)] =
            logarithmic ? std::exp(std::log(from) + (std::log(to) - std::log(from)) * s) : from + (to - from) * s;
    }
    f.front() = from;
    f.back() = to;
    return f;
}

} // namespace

ExactCurve RefineExactCurve(const CircuitParameters& p, double from, double to, std::int32_t count, bool logarithmic)
{
    const std::vector<double> frequencies = Spaced(from, to, count, logarithmic);
    ExactCurve curve;
    curve.points.reserve(frequencies.size());
    for (const double f : frequencies)
        if (const std::optional<double> g = ExactAt(p, f))
            curve.points.push_back({f, *g});
    std::vector<CurvePoint> found;
    // Every sampled local maximum, refined between its neighbours.
    for (std::size_t k = 1; k + 1 < curve.points.size(); ++k)
        if (curve.points[k].exact >= curve.points[k - 1].exact && curve.points[k].exact > curve.points[k + 1].exact)
            if (const std::optional<CurvePoint> m = Maximise(p, curve.points[k - 1].f, curve.points[k + 1].f))
                found.push_back(*m);
    // The ends: a maximum between an end and its neighbour has no sampled point above both of its neighbours.
    const std::size_t n = curve.points.size();
    if (n >= 2 && curve.points[0].exact > curve.points[1].exact)
        if (const std::optional<CurvePoint> m = Maximise(p, curve.points[0].f, curve.points[1].f))
            found.push_back(*m);
    if (n >= 2 && curve.points[n - 1].exact > curve.points[n - 2].exact)
        if (const std::optional<CurvePoint> m = Maximise(p, curve.points[n - 2].f, curve.points[n - 1].f))
            found.push_back(*m);
    // A peak narrower than the sampling can fall between two points: fris and each fris/k are sought where they are,
    // within a few bandwidths and never past the midway to the next one.
    const ResonanceFigures figures = ComputeResonance(p);
    if (std::isfinite(figures.fris) && figures.fris > 0.0 && std::isfinite(figures.Qris) && figures.Qris != 0.0) {
        const double band = 1.0 / std::abs(figures.Qris);
        for (std::int64_t k = 1; figures.fris / static_cast<double>(k) >= from && k < 1'000'000; k += 2) {
            const double centre = figures.fris / static_cast<double>(k);
            const double reach = std::min(1.0 + kSeedWidth * band, k == 1 ? 2.0 : (static_cast<double>(k) + 1.0) / static_cast<double>(k));
            const double lo = std::max(from, centre / reach), hi = std::min(to, centre * reach);
            if (lo < hi)
                if (const std::optional<CurvePoint> m = Maximise(p, lo, hi))
                    found.push_back(*m);
        }
    }
    std::sort(found.begin(), found.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.f < b.f; });
    for (const CurvePoint& m : found)
        if (curve.maxima.empty() || std::abs(m.f - curve.maxima.back().f) > kSameMaximum * m.f)
            curve.maxima.push_back(m);
        else if (m.exact > curve.maxima.back().exact)
            curve.maxima.back() = m;
    for (const CurvePoint& m : curve.maxima)
        curve.points.push_back(m);
    std::stable_sort(curve.points.begin(), curve.points.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.f < b.f; });
    return curve;
}

std::vector<double> MergeMaxima(std::size_t count, const std::function<double()>& next,
                                std::span<const CurvePoint> maxima, std::vector<bool>& added,
                                const std::function<bool()>& poll)
{
    constexpr std::size_t kPointsPerPoll = std::size_t{1} << 16; // about a millisecond of points
    std::vector<double> merged;
    merged.reserve(count + maxima.size());
    added.clear();
    added.reserve(count + maxima.size());
    std::size_t m = 0;
    // Every frequency merged so far is at most the next maximum's: one equal to it can only be the last.
    const auto mergeBelow = [&](double limit) {
        for (; m < maxima.size() && maxima[m].f < limit; ++m)
            if (merged.empty() || merged.back() != maxima[m].f) {
                merged.push_back(maxima[m].f);
                added.push_back(true);
            }
    };
    for (std::size_t k = 0; k < count; ++k) {
        if (poll && k % kPointsPerPoll == 0 && !poll())
            throw Cancelled();
        const double f = next();
        mergeBelow(f);
        for (; m < maxima.size() && maxima[m].f == f; ++m) {
        } // already a point of its own
        merged.push_back(f);
        added.push_back(false);
    }
    mergeBelow(std::numeric_limits<double>::infinity());
    return merged;
}

std::vector<double> WithMaxima(std::span<const double> frequencies, std::span<const CurvePoint> maxima,
                               std::vector<bool>& added)
{
    std::size_t k = 0;
    return MergeMaxima(frequencies.size(), [&] { return frequencies[k++]; }, maxima, added);
}

std::optional<std::int64_t> EstimatedNWithinOnePercent(double simulated, double exact, std::int32_t N)
{
    if (!(exact > 0.0) || !std::isfinite(simulated) || N < 1)
        return std::nullopt;
    const double error = std::abs(simulated / exact - 1.0);
    if (!(error > 0.01))
        return std::nullopt;
    // The error falls as 1/N: N·error/1 % brings it to 1 %.
    const double wanted = std::ceil(static_cast<double>(N) * error / 0.01);
    if (!(wanted < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::nullopt;
    return static_cast<std::int64_t>(wanted);
}

} // namespace rlc
