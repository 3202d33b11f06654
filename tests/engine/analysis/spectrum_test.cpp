/*
 * Checks the harmonic analysis of a series RLC circuit driven by a square wave against references
 * worked out separately. Each SpectrumCase becomes a CircuitParameters through Circuit, and its
 * exact harmonics are compared with a complex impedance and with a Fourier sum over the sampled
 * closed form. The same cases then run the simulation at three values of N to see its error
 * shrink. The plain tests below pin the distortion figures, the DFT and its unit roots, the
 * allowed harmonic counts, and what happens when the exact solution or the simulation fails.
 */
#include "analysis/spectrum.h"
#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "simulation/exact_solution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <complex>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::FaultKind;
using rlc::testing_support::DefaultParameters;
using rlc::testing_support::ExpectFault;

struct SpectrumCase {
    std::string name;
    double R, C, L, f;
    std::int32_t N; // the least N of the convergence check: it runs N, 2N and 4N
    std::int32_t NP;
};

std::ostream& operator<<(std::ostream& out, const SpectrumCase& c) { return out << c.name; }

// Overlays a case on the default parameters. E isn't part of a case and keeps its default; the
// literal 5.0 and 20/π expected below hold for E = 10. N is passed apart so that one case can run
// at several resolutions.
CircuitParameters Circuit(const SpectrumCase& c, std::int32_t N)
{
    CircuitParameters p = DefaultParameters();
    p.R = c.R;
    p.C = c.C;
    p.L = c.L;
    p.f = c.f;
    p.N = N;
    p.NP = c.NP;
    return p;
}

// The odd harmonic of the square wave over the complex impedance, written out without the engine's formula.
double ImpedanceCurrent(const CircuitParameters& p, int k)
{
    // A square wave with equal halves has no even harmonics, and the series capacitor blocks the
    // mean. Returning here also keeps k = 0 away from the divisions by w and by k below.
    if (k % 2 == 0)
        return 0.0;
    const double w = 2.0 * std::numbers::pi * p.f * k;
    // At the defaults and k = 1, w is about 999, so the reactance is 99.90 - 100.10 = -0.19 ohm
    // and Z is nearly R. The current is then about 6.366 / 25 = 0.2546 A.
    const std::complex<double> Z(p.R, w * p.L - 1.0 / (w * p.C));
    return std::abs(std::complex<double>(2.0 * p.E / (k * std::numbers::pi), 0.0) / Z);
}

// The harmonic k of a period sampled M times, by a Fourier sum written plainly.
double Harmonic(const std::vector<double>& x, int k)
{
    std::complex<double> sum;
    const auto M = static_cast<double>(x.size());
    for (std::size_t m = 0; m < x.size(); ++m)
        sum += x[m] * std::polar(1.0, -2.0 * std::numbers::pi * k * static_cast<double>(m) / M);
    // For a real signal, harmonics k and -k carry half the amplitude each, hence the factor 2. The
    // mean has no such twin and keeps its sign.
    return k == 0 ? sum.real() / M : 2.0 * std::abs(sum) / M;
}

class SpectrumCircuits : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(SpectrumCircuits, ExactHarmonicsAreTheImpedancesAndTheClosedFormsHarmonics)
{
    const CircuitParameters p = Circuit(GetParam(), 1000);
    const std::vector<rlc::SpectrumLine> lines = rlc::ExactHarmonics(p, 15);
    // Line k sits at index k with the mean first, so 15 harmonics give 16 lines. The assertion
    // must stop the test before the loop indexes them.
    ASSERT_EQ(lines.size(), 16u);
    // The closed-form steady state, sampled finely: its harmonics come from the time domain, not from any impedance.
    constexpr int kFine = 1 << 16;
    std::vector<double> iserie(kFine), vC(kFine), vL(kFine);
    // The step is the period over 65536, so the samples span exactly one period, as Harmonic
    // needs.
    rlc::ExactSolution(p).SampleSteadyState(1.0 / p.f / kFine, iserie, vC, vL);
    // The fundamental sets the scale of the current tolerances. A relative tolerance on each line
    // would be useless for even harmonics, whose current is zero.
    const double first = ImpedanceCurrent(p, 1);
    for (int k = 0; k <= 15; ++k) {
        const rlc::SpectrumLine& line = lines[static_cast<std::size_t>(k)];
        SCOPED_TRACE("k = " + std::to_string(k));
        EXPECT_EQ(line.k, k);
        EXPECT_DOUBLE_EQ(line.f, k * p.f);
        // Two formulas are compared here, so just rounding is allowed. The next check is limited
        // by the sampling and gets a much wider margin.
        EXPECT_NEAR(line.iserieExact, ImpedanceCurrent(p, k), 1e-13 * first);
        EXPECT_NEAR(line.iserieExact, Harmonic(iserie, k), 1e-4 * first);
        const double w = 2.0 * std::numbers::pi * p.f * k;
        // At k = 0 the capacitor formula would be 0 / 0, a NaN. The mean is still checked against
        // the sampled waveform below.
        if (k > 0) {
            // Near resonance a voltage can far exceed E, so the tolerance grows with the line
            // itself. With R = 2.5 and f = 53, the third harmonic carries about 0.85 A through 100
            // ohm, some 85 V from a 10 V source.
            EXPECT_NEAR(line.vCExact, ImpedanceCurrent(p, k) / (w * p.C), 1e-12 * (p.E + line.vCExact));
            EXPECT_NEAR(line.vLExact, ImpedanceCurrent(p, k) * w * p.L, 1e-12 * (p.E + line.vLExact));
        }
        EXPECT_NEAR(line.vCExact, Harmonic(vC, k), 1e-4 * p.E);
        // vL jumps with the source, so its fine sampling converges slowly at high k.
        EXPECT_NEAR(line.vLExact, Harmonic(vL, k), 2e-3 * p.E);
        EXPECT_FALSE(line.iserieSimulated);
    }
    // The source swings between 0 and E, so its mean is E / 2 = 5 V. All of it rests on the
    // capacitor and no direct current flows.
    EXPECT_DOUBLE_EQ(lines[0].e, 5.0);
    EXPECT_DOUBLE_EQ(lines[0].vCExact, 5.0);
    EXPECT_EQ(lines[0].iserieExact, 0.0);
    EXPECT_DOUBLE_EQ(lines[1].e, 20.0 / std::numbers::pi);
    EXPECT_EQ(lines[2].e, 0.0);
    EXPECT_DOUBLE_EQ(lines[15].e, 20.0 / (15 * std::numbers::pi));
}

TEST_P(SpectrumCircuits, SimulatedHarmonicsTendToTheExactOnesAsNGrows)
{
    const SpectrumCase& c = GetParam();
    std::vector<double> errors;
    for (const std::int32_t N : {c.N, 2 * c.N, 4 * c.N}) {
        const rlc::Spectrum s = rlc::ComputeSpectrum(Circuit(c, N), 15);
        // A failed simulation is reported in the result, and its lines may then hold no simulated
        // value. The assertion guards the dereference in the loop.
        ASSERT_FALSE(s.simulationFault) << *s.simulationFault;
        double error = 0.0, largest = 0.0;
        for (const rlc::SpectrumLine& line : s.lines) {
            // Takes the worst absolute error over all lines and later divides it by the largest
            // exact current, since a ratio per line would divide by zero at even k.
            error = std::max(error, std::abs(*line.iserieSimulated - line.iserieExact));
            largest = std::max(largest, line.iserieExact);
        }
        errors.push_back(error / largest);
    }
    // The simulation's error falls as 1/N: each doubling of N takes away well over a third of it.
    EXPECT_LT(errors[1], 0.65 * errors[0]) << errors[0] << " " << errors[1] << " " << errors[2];
    EXPECT_LT(errors[2], 0.65 * errors[1]) << errors[1] << " " << errors[2];
    // The ratios alone would also accept errors that shrink from a huge start, so the finest run
    // must come within 5% too.
    EXPECT_LT(errors[2], 0.05);
}

// L and C are the same in all rows, with sqrt(L / C) = 100 ohm, so Q is 100 / R: 0.1, 0.5, 4, 40
// and 1000. The two sharpest resonances start from a larger N.
INSTANTIATE_TEST_SUITE_P(
    Circuits, SpectrumCircuits,
    ::testing::Values(SpectrumCase{"overdamped_Q_0_1", 1000.0, 1e-5, 0.1, 159.0, 1000, 10},
                      SpectrumCase{"critically_damped", 200.0, 1e-5, 0.1, 159.0, 1000, 10},
                      SpectrumCase{"defaults_Q_4", 25.0, 1e-5, 0.1, 159.0, 1000, 10},
                      SpectrumCase{"underdamped_Q_40_at_fris_over_3", 2.5, 1e-5, 0.1, 53.0, 8000, 10},
                      SpectrumCase{"very_high_Q_1000_above_resonance", 0.1, 1e-5, 0.1, 318.0, 4000, 200}),
    [](const ::testing::TestParamInfo<SpectrumCase>& row) { return row.param.name; });

TEST(Spectrum, DistortionAtTheDefaults)
{
    const rlc::Spectrum s = rlc::ComputeSpectrum(DefaultParameters(), rlc::kDefaultHarmonics);
    EXPECT_NEAR(s.exact.thd, 0.0335, 0.00005);
    // The share follows from the distortion: 1 / sqrt(1 + 0.0335²) = 0.9994.
    EXPECT_NEAR(s.exact.fundamentalShare, 0.9994, 0.00005);
    ASSERT_TRUE(s.simulated);
    EXPECT_NEAR(s.simulated->thd, s.exact.thd, 0.002);
    EXPECT_NEAR(s.exactPeak, 0.25462, 0.00001);
    EXPECT_NEAR(*s.simulatedPeak, 0.261, 0.001);
    // The estimate is the fundamental at exact resonance, where the reactances cancel and 2E /
    // (πR) is left.
    EXPECT_DOUBLE_EQ(s.estimate, 20.0 / (25.0 * std::numbers::pi));
    EXPECT_EQ(s.lines.size(), 16u);
}

TEST(Spectrum, DistortionOfKnownAmplitudes)
{
    // The mean of 5 must stay out of both figures: the distortion is 3 / 4, and the share is 4 /
    // sqrt(4² + 3²) = 0.8.
    const std::vector<double> square{5.0, 4.0, 0.0, 3.0};
    EXPECT_DOUBLE_EQ(rlc::DistortionOf(square).thd, 0.75);
    EXPECT_DOUBLE_EQ(rlc::DistortionOf(square).fundamentalShare, 0.8);
    EXPECT_EQ(rlc::DistortionOf(std::vector<double>{1.0, 0.0, 0.0}), rlc::HarmonicDistortion{});
}

TEST(Spectrum, DftOfAKnownSignal)
{
    constexpr int M = 64;
    std::vector<double> x(M);
    // Both waves fit a whole number of times in the 64 samples, so nothing leaks into other
    // harmonics. The phase of 0.3 and the sine must not affect the amplitudes.
    for (int m = 0; m < M; ++m)
        x[static_cast<std::size_t>(m)] = -1.5 + 2.0 * std::cos(2.0 * std::numbers::pi * m / M + 0.3) +
                                          0.5 * std::sin(2.0 * std::numbers::pi * 5 * m / M);
    const std::vector<double> a = rlc::DftAmplitudes(x, 6);
    ASSERT_EQ(a.size(), 7u);
    EXPECT_NEAR(a[0], -1.5, 1e-14);
    EXPECT_NEAR(a[1], 2.0, 1e-14);
    EXPECT_NEAR(a[5], 0.5, 1e-14);
    for (const int k : {2, 3, 4, 6})
        EXPECT_NEAR(a[static_cast<std::size_t>(k)], 0.0, 1e-14) << k;
}

// The DFT's roots of unity come from basic operations alone, so that the page's engine finds the same bits: within
// 2.5e-16 of the C library's long double cosine and sine, and exact at the quarter turns.
TEST(Spectrum, UnitRootsFromBasicOperationsAreTheTrigonometricOnes)
{
    double worst = 0.0;
    for (const std::int64_t N : {1, 2, 3, 4, 5, 7, 8, 30, 999, 1000, 4096, 1000003}) {
        // The largest N is sampled every 997 roots, about a thousand of them, to keep the test
        // quick.
        const std::int64_t step = N > 5000 ? 997 : 1;
        for (std::int64_t m = 0; m < N; m += step) {
            const auto [c, s] = rlc::detail::UnitRoot(m, N);
            const long double phase = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(m) /
                                      static_cast<long double>(N);
            worst = std::max({worst, static_cast<double>(std::fabs(c - std::cos(phase))),
                              static_cast<double>(std::fabs(s - std::sin(phase)))});
        }
    }
    EXPECT_LT(worst, 2.5e-16);
    EXPECT_EQ(rlc::detail::UnitRoot(0, 1000), std::make_pair(1.0, 0.0));
    EXPECT_EQ(rlc::detail::UnitRoot(250, 1000).second, 1.0);
    EXPECT_EQ(rlc::detail::UnitRoot(500, 1000).first, -1.0);
    EXPECT_EQ(rlc::detail::UnitRoot(750, 1000).second, -1.0);
    EXPECT_EQ(rlc::detail::UnitRoot(1250, 1000), rlc::detail::UnitRoot(250, 1000)); // a whole turn more
}

TEST(Spectrum, HarmonicCountFromOneToHalfN)
{
    CircuitParameters p = DefaultParameters();
    EXPECT_NO_THROW(rlc::CheckHarmonicCount(1, p.N));
    EXPECT_NO_THROW(rlc::CheckHarmonicCount(500, p.N));
    for (const std::int32_t K : {0, -3, 501})
        ExpectFault([&] { rlc::ComputeSpectrum(p, K); }, FaultKind::InvalidArgument,
                    rlc::Fault(FaultKind::InvalidArgument, "").what(), "da 1 a N / 2 = 500");
}

TEST(Spectrum, NoSteadyStateIsTheExactSolutionsFault)
{
    CircuitParameters p = DefaultParameters();
    // Without resistance a transient never decays. Unlike a failed simulation, this fault leaves
    // ComputeSpectrum as an exception.
    p.R = 0.0;
    ExpectFault([&] { rlc::ComputeSpectrum(p, 15); }, FaultKind::InvalidArgument,
                rlc::Fault(FaultKind::InvalidArgument, "").what(), "non ha uno stato di regime");
}

TEST(Spectrum, AnUnstableSimulationKeepsTheExactSpectrum)
{
    CircuitParameters p = DefaultParameters();
    // Twenty steps per period are too coarse for the simulation, yet 10 harmonics still satisfy
    // the limit N / 2, so the run gets past the count check.
    p.N = 20;
    const rlc::Spectrum s = rlc::ComputeSpectrum(p, 10);
    ASSERT_TRUE(s.simulationFault);
    EXPECT_NE(s.simulationFault->find("instabile"), std::string::npos) << *s.simulationFault;
    EXPECT_FALSE(s.simulated);
    EXPECT_FALSE(s.lines[1].iserieSimulated);
    EXPECT_GT(s.lines[1].iserieExact, 0.25);
}

} // namespace
