#include "analysis/refined_sweep.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace rlc {

namespace {

// Sweeps the merged frequencies; the points asked for stay the curve's points, one to one, those at the maxima go beside
// them, moved within the one list rather than into a second one as large.
ResonanceSweep SweepMerged(const CircuitParameters& parameters, const ExactCurve& exact, std::span<const double> merged,
                           const std::vector<bool>& added, unsigned workers, const ProgressCallback& progress)
{
    ResonanceSweep sweep = RunResonanceSweep(parameters, merged, workers, progress);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < sweep.points.size(); ++k) {
        if (added[k])
            sweep.addedPoints.push_back(std::move(sweep.points[k]));
        else if (kept++ != k)
            sweep.points[kept - 1] = std::move(sweep.points[k]);
    }
    sweep.points.resize(kept);
    sweep.exactCurve = exact.points;
    sweep.exactMaxima = exact.maxima;
    return sweep;
}

} // namespace

ResonanceSweep RunRefinedResonanceSweep(const CircuitParameters& parameters, std::span<const double> frequencies,
                                        std::int32_t drawnPoints, unsigned workers, const ProgressCallback& progress)
{
    if (frequencies.size() < 2)
        return RunResonanceSweep(parameters, frequencies, workers, progress);
    const ExactCurve exact =
        RefineExactCurve(parameters, frequencies.front(), frequencies.back(), std::max(drawnPoints, std::int32_t{2}));
    std::vector<bool> added;
    const std::vector<double> merged = WithMaxima(frequencies, exact.maxima, added);
    return SweepMerged(parameters, exact, merged, added, workers, progress);
}

ResonanceSweep RunRefinedResonanceSweep(const CircuitParameters& parameters, const LogSpacedRange& range,
                                        std::int32_t drawnPoints, unsigned workers, const ProgressCallback& progress)
{
    // The circuit's own fault first, as the sweep would raise it, before anything of the range is made.
    static_cast<void>(ComputeResonance(parameters));
    const ExactCurve exact = RefineExactCurve(parameters, range.from, range.to, std::max(drawnPoints, std::int32_t{2}));
    const auto total = static_cast<std::int64_t>(range.count) + std::ssize(exact.maxima);
    std::vector<bool> added;
    LogSpacedWalk walk(range);
    const std::vector<double> merged = MergeMaxima(
        static_cast<std::size_t>(range.count), [&] { return walk.Next(); }, exact.maxima, added,
        [&] { return !progress || progress(0.0, total); });
    return SweepMerged(parameters, exact, merged, added, workers, progress);
}

} // namespace rlc
