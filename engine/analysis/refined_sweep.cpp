#include "analysis/refined_sweep.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace rlc {

ResonanceSweep RunRefinedResonanceSweep(const CircuitParameters& parameters, std::span<const double> frequencies,
                                        std::int32_t drawnPoints, unsigned workers, const ProgressCallback& progress)
{
    if (frequencies.size() < 2)
        return RunResonanceSweep(parameters, frequencies, workers, progress);
    const ExactCurve exact =
        RefineExactCurve(parameters, frequencies.front(), frequencies.back(), std::max(drawnPoints, std::int32_t{2}));
    std::vector<bool> added;
    const std::vector<double> merged = WithMaxima(frequencies, exact.maxima, added);
    ResonanceSweep sweep = RunResonanceSweep(parameters, merged, workers, progress);
    // The points asked for stay the curve's points, one to one; those at the maxima go beside them.
    std::vector<SweepPoint> points;
    points.reserve(frequencies.size());
    for (std::size_t k = 0; k < sweep.points.size(); ++k)
        (added[k] ? sweep.addedPoints : points).push_back(std::move(sweep.points[k]));
    sweep.points = std::move(points);
    sweep.exactCurve = exact.points;
    sweep.exactMaxima = exact.maxima;
    return sweep;
}

} // namespace rlc
