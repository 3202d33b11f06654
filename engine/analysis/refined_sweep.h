#pragma once

/// A resonance curve whose exact line never misses a peak: the sweep with the refined exact curve and its maxima simulated.

#include "analysis/refined_curve.h"
#include "analysis/resonance_sweep.h"

#include <cstdint>
#include <span>

namespace rlc {

/// RunResonanceSweep of `frequencies` with the exact curve drawn from `drawnPoints` points over their range, every
/// local maximum of it refined, and a point simulated at each maximum in `addedPoints`, all in one run.
ResonanceSweep RunRefinedResonanceSweep(const CircuitParameters& parameters, std::span<const double> frequencies,
                                        std::int32_t drawnPoints, unsigned workers = DefaultWorkerCount(),
                                        const ProgressCallback& progress = {});

/// The same over `range`, whose frequencies are made one by one into the list the sweep runs, the maxima merged in as
/// they come, while `progress` is asked (none done) every few tens of thousands of points; so is it while the points
/// are allocated: a caller that shows progress answers, and may cancel, from the start, whatever the count.
ResonanceSweep RunRefinedResonanceSweep(const CircuitParameters& parameters, const LogSpacedRange& range,
                                        std::int32_t drawnPoints, unsigned workers = DefaultWorkerCount(),
                                        const ProgressCallback& progress = {});

} // namespace rlc
