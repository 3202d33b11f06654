#pragma once

/// The exact resonance curve drawn from as many points as a drawing needs, with every local maximum refined.

#include "core/circuit_parameters.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace rlc {

/// A point of the exact curve: a frequency and the circuit's steady-state peak of |iserie| there.
struct CurvePoint {
    double f = 0.0;     // Hz
    double exact = 0.0; // A

    bool operator==(const CurvePoint&) const = default;
};

/// The exact curve over a range: its points by rising f, each refined local maximum among them.
struct ExactCurve {
    std::vector<CurvePoint> points;
    std::vector<CurvePoint> maxima; // by rising f: fris's and each fris/k's that the range holds
};

/// Samples the exact peak at `count` frequencies from `from` to `to` (log-spaced, or evenly where not `logarithmic`),
/// seeks a local maximum near fris and near each fris/k (k odd) in the range as well as at every sampled one, refines
/// each by golden section to the double's grain and adds it to the points, so the drawn maximum is the true one;
/// frequencies where the circuit has no steady state are left out. Raises InvalidArgument for bounds not 0 < from < to
/// or count < 2.
ExactCurve RefineExactCurve(const CircuitParameters& parameters, double from, double to, std::int32_t count,
                            bool logarithmic = true);

/// Returns the `count` rising frequencies that `next` yields, in order, with the maxima's frequencies merged in, in
/// order of f, a maximum at a frequency already there left out; `added` tells, point by point, which came from the
/// maxima. `poll`, asked every few tens of thousands of points, stops the merge by returning false: Cancelled.
std::vector<double> MergeMaxima(std::size_t count, const std::function<double()>& next,
                                std::span<const CurvePoint> maxima, std::vector<bool>& added,
                                const std::function<bool()>& poll = {});

/// Returns MergeMaxima of `frequencies` (rising).
std::vector<double> WithMaxima(std::span<const double> frequencies, std::span<const CurvePoint> maxima,
                               std::vector<bool>& added);

/// Returns the N that, by the simulation's 1/N law, brings a simulated peak within 1 % of the exact one, where at N
/// it differs by more; an estimate, nothing where it is already within 1 % or the law does not apply.
std::optional<std::int64_t> EstimatedNWithinOnePercent(double simulated, double exact, std::int32_t N);

} // namespace rlc
