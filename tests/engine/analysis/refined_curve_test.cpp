#include "analysis/refined_curve.h"
#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "simulation/exact_solution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::CurvePoint;
using rlc::testing_support::DefaultParameters;

CircuitParameters WithQ(double Q)
{
    CircuitParameters p = DefaultParameters();
    p.R = std::sqrt(p.L / p.C) / Q; // Qris = √(L/C) / R
    return p;
}

double Exact(CircuitParameters p, double f)
{
    p.f = f;
    return rlc::ExactSteadyStatePeak(p);
}

class RefinedMaxima : public testing::TestWithParam<double> {};

// Every local maximum a dense scan of the range finds is one the refinement found, as high as the scan's, and the
// curve as drawn reaches it within 0.1 %.
TEST_P(RefinedMaxima, MatchADenseScan)
{
    const CircuitParameters p = WithQ(GetParam());
    const double fris = rlc::ComputeResonance(p).fris;
    const double from = fris / 10.0, to = fris * 10.0;
    const rlc::ExactCurve curve = rlc::RefineExactCurve(p, from, to, 1400);
    constexpr int kDense = 400'000;
    std::vector<double> f(kDense), g(kDense);
    for (int k = 0; k < kDense; ++k) {
        f[std::size_t(k)] = from * std::pow(to / from, double(k) / (kDense - 1));
        g[std::size_t(k)] = Exact(p, f[std::size_t(k)]);
    }
    const double spacing = std::pow(to / from, 1.0 / (kDense - 1)) - 1.0;
    int seen = 0;
    for (std::size_t k = 1; k + 1 < f.size(); ++k) {
        if (!(g[k] >= g[k - 1] && g[k] > g[k + 1]))
            continue;
        // Slow square waves leave plateaus flat to rounding, whose ripples are no maxima: a maximum stands out of
        // the curve a third of a percent either side.
        const double side = std::max(f[k] > from * 1.003 ? Exact(p, f[k] / 1.003) : 0.0,
                                     f[k] < to / 1.003 ? Exact(p, f[k] * 1.003) : 0.0);
        if (!(g[k] > side * (1.0 + 1e-9)))
            continue;
        ++seen;
        const auto near = std::find_if(curve.maxima.begin(), curve.maxima.end(), [&](const CurvePoint& m) {
            return std::abs(m.f / f[k] - 1.0) <= 2.0 * spacing;
        });
        ASSERT_NE(near, curve.maxima.end()) << "the dense scan's maximum at " << f[k] << " Hz was missed";
        EXPECT_GE(near->exact, g[k] * (1.0 - 1e-12)) << f[k];
        // The drawn curve's highest point about it is the true maximum.
        double drawn = 0.0;
        for (const CurvePoint& point : curve.points)
            if (std::abs(point.f / f[k] - 1.0) <= 0.01)
                drawn = std::max(drawn, point.exact);
        EXPECT_GE(drawn, near->exact * (1.0 - 1e-3)) << f[k];
    }
    // None missing and none made up: an overdamped circuit's curve may have none in the range.
    EXPECT_EQ(curve.maxima.size(), std::size_t(seen));
    // Each refined maximum is a true local maximum: nothing about it stands higher.
    for (const CurvePoint& m : curve.maxima) {
        EXPECT_EQ(m.exact, Exact(p, m.f));
        for (const double step : {1e-7, 1e-5, 1e-3})
            if (m.f * (1 + step) <= to && m.f * (1 - step) >= from) {
                EXPECT_GE(m.exact, Exact(p, m.f * (1.0 + step)) * (1.0 - 1e-12)) << m.f;
                EXPECT_GE(m.exact, Exact(p, m.f * (1.0 - step)) * (1.0 - 1e-12)) << m.f;
            }
    }
    // The points are in order of f, the maxima among them.
    EXPECT_TRUE(std::is_sorted(curve.points.begin(), curve.points.end(),
                               [](const CurvePoint& a, const CurvePoint& b) { return a.f < b.f; }));
    EXPECT_EQ(curve.points.size(), std::size_t{1400} + curve.maxima.size());
}

INSTANTIATE_TEST_SUITE_P(FromHalfToAThousand, RefinedMaxima, testing::Values(0.5, 1.0, 4.0, 30.0, 129.4, 1000.0),
                         [](const testing::TestParamInfo<double>& row) {
                             std::string name = "Q_" + std::to_string(static_cast<int>(row.param * 10));
                             return name;
                         });

TEST(RefinedCurve, HighQPeakIsNotMissedByTheDrawing)
{
    // R = 773m: a band of 1.2 Hz that 200 log-spaced points, 2.3 % apart, step over.
    CircuitParameters p = DefaultParameters();
    p.R = 0.773;
    const rlc::ExactCurve curve = rlc::RefineExactCurve(p, 15.915, 1591.5, 200);
    const auto top = std::max_element(curve.points.begin(), curve.points.end(),
                                      [](const CurvePoint& a, const CurvePoint& b) { return a.exact < b.exact; });
    EXPECT_NEAR(top->exact, 8.24, 0.01);
    EXPECT_NEAR(top->f, 159.15, 0.05);
}

TEST(RefinedCurve, MaximaMergeIntoTheSimulatedFrequencies)
{
    const std::vector<double> base{10.0, 20.0, 40.0};
    const std::vector<CurvePoint> maxima{{15.0, 1.0}, {20.0, 2.0}, {50.0, 0.5}};
    std::vector<bool> added;
    EXPECT_EQ(rlc::WithMaxima(base, maxima, added), (std::vector<double>{10.0, 15.0, 20.0, 40.0, 50.0}));
    EXPECT_EQ(added, (std::vector<bool>{false, true, false, false, true}));
}

TEST(RefinedCurve, NWithinOnePercentByTheOneOverNLaw)
{
    // 25.1 A simulated for 7.99 A exact at N = 1000: 214 % off, so about 214 times N.
    EXPECT_EQ(rlc::EstimatedNWithinOnePercent(25.1, 7.99, 1000), std::optional<std::int64_t>(214'143));
    EXPECT_EQ(rlc::EstimatedNWithinOnePercent(0.261, 0.2546, 1000), std::optional<std::int64_t>(2'514));
    EXPECT_EQ(rlc::EstimatedNWithinOnePercent(0.2555, 0.2546, 1000), std::nullopt); // within 1 % already
    EXPECT_EQ(rlc::EstimatedNWithinOnePercent(1.0, 0.0, 1000), std::nullopt);
}

TEST(RefinedCurve, LinearSpacing)
{
    const rlc::ExactCurve curve = rlc::RefineExactCurve(DefaultParameters(), 100.0, 200.0, 101, false);
    ASSERT_GE(curve.points.size(), std::size_t{101});
    EXPECT_EQ(curve.points.front().f, 100.0);
    EXPECT_EQ(curve.points.back().f, 200.0);
    ASSERT_EQ(curve.maxima.size(), std::size_t{1});
    // A square wave's peak current tops out a little below fris = 159.15 Hz.
    EXPECT_NEAR(curve.maxima.front().f, 157.91, 0.01);
}

} // namespace
