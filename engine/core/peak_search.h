#pragma once

// The one search for the peak magnitude of a run of samples, which the stepper, the sweep and the graph share.

#include <cmath>
#include <cstdint>

namespace rlc {

/// Returns the largest |at(j)| over j = first … last, the search starting from at(first) as it is; at(first) alone
/// where last < first.
template <class At>
double PeakMagnitude(std::int64_t first, std::int64_t last, const At& at)
{
    double peak = at(first);
    for (std::int64_t j = first; j <= last; ++j)
        if (std::abs(at(j)) >= peak)
            peak = std::abs(at(j));
    return peak;
}

} // namespace rlc
