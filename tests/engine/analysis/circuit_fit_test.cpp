/*
 * Tests the fit that recovers circuit values from measured currents, using synthetic readings
 * whose true values are known. ResonanceTable and Waveform make the readings from the exact
 * solution, StartingSetup gives the fit the defaults to start from, and FitCircuit must close the
 * distance to the truth. Noise-free readings check the values; noisy ones check the uncertainties,
 * against a covariance computed here by finite differences and by how often the truth falls inside
 * them. The rest covers left-out points, refused fits, cancelling, name parsing and conversion to
 * peak currents. Flags and values of the four parameters run in the order E, R, L, C.
 */
#include "analysis/circuit_fit.h"

#include "engine_test_support.h"
#include "simulation/exact_solution.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace rlc {
namespace {

using testing_support::DefaultParameters;

/// The circuit the synthetic measurements come from: the defaults with a larger R and another C, as a real
/// inductor's winding and a capacitor's tolerance make them.
CircuitParameters TrueCircuit()
{
    CircuitParameters circuit = DefaultParameters();
    circuit.R = 33.0;
    circuit.C = 1.1e-5;
    return circuit;
}

std::vector<double> LogSpaced(double from, double to, int count)
{
    std::vector<double> x;
    for (int i = 0; i < count; ++i)
        x.push_back(from * std::pow(to / from, i / (count - 1.0)));
    return x;
}

/// A resonance table of the true circuit's peaks (times `scale`), with Gaussian noise of σ = `relative` × the peak.
FitMeasurements ResonanceTable(const CircuitParameters& truth, int points, double relative, unsigned seed,
                               bool withUncertainty, double scale = 1.0)
{
    FitMeasurements m;
    m.x = LogSpaced(40.0, 600.0, points);
    // A fixed seed repeats the same table on one standard library. The engine's sequence is set by
    // the standard but the normal distribution's algorithm is not, so another library may draw
    // other noise, and the limits on noisy results need room for that.
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise;
    for (const double f : m.x) {
        CircuitParameters at = truth;
        at.f = f;
        const double peak = scale * ExactSteadyStatePeak(at);
        // The noise is proportional to the noiseless peak, and the uncertainty below is taken from
        // that same peak rather than from the noisy reading, so the stated σ is exactly the one
        // the noise was drawn with.
        m.y.push_back(peak + relative * peak * noise(random));
        if (withUncertainty)
            m.uncertainty.push_back(relative * peak);
    }
    return m;
}

/// A waveform of the true circuit over two periods at f, read with the time origin `shift` seconds after the start
/// of a period, with Gaussian noise of σ = `sigma` A.
FitMeasurements Waveform(const CircuitParameters& truth, int samples, double sigma, double shift, unsigned seed)
{
    FitMeasurements m;
    m.waveform = true;
    const ExactSolution solution(truth);
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise;
    for (int i = 0; i < samples; ++i) {
        // Runs from half a period before zero up to, but not including, one and a half periods
        // after it. With 400 samples, i = 0 is at -0.5 periods, i = 200 at 0.5 and i = 399 at
        // 1.495, so negative times are exercised too.
        const double t = 2.0 * i / (samples * truth.f) - 0.5 / truth.f;
        m.x.push_back(t);
        // The time stored in x lacks the shift while the current is taken at t + shift, so a fit
        // can match the readings only by finding the shift as one more unknown.
        m.y.push_back(solution.SteadyStateAt(t + shift).iserie + sigma * noise(random));
    }
    return m;
}

// Parameters not marked free stay at their defaults during the fit, so readings meant to give back
// exact values must come from a circuit with those same defaults.
FitSetup StartingSetup(std::array<bool, 4> free)
{
    FitSetup setup;
    setup.circuit = DefaultParameters();
    setup.free = free;
    return setup;
}

constexpr std::array<bool, 4> kR{false, true, false, false};
constexpr std::array<bool, 4> kRC{false, true, false, true};

// One fit on exact readings: which values are free, whether the readings are a waveform or a
// resonance table, and how the instrument reads them. The reading kind changes the readings of
// resonance tables only.
struct NoiseFreeCase {
    const char* name;
    std::array<bool, 4> free;
    bool waveform;
    ReadingKind reading;
    bool resistorVoltage;
};

class NoiseFreeFitTest : public testing::TestWithParam<NoiseFreeCase> {};

TEST_P(NoiseFreeFitTest, GivesBackTheTrueValues)
{
    const NoiseFreeCase& c = GetParam();
    CircuitParameters truth = TrueCircuit();
    // A value the fit holds fixed must be the default in the truth as well, or the free values
    // would be bent to make up for it. TrueCircuit alters R and C; C is put back here when it is
    // held, and R needs no such step because it is free in each case listed below.
    truth.E = c.free[0] ? 12.0 : DefaultParameters().E;
    truth.L = c.free[2] ? 0.09 : DefaultParameters().L;
    if (!c.free[3])
        truth.C = DefaultParameters().C;
    FitSetup setup = StartingSetup(c.free);
    setup.reading = c.reading;
    setup.measuringResistor = 4.7;
    setup.probeFactor = 10.0;
    FitMeasurements m;
    const double shift = 1.3e-3;
    if (c.waveform) {
        m = Waveform(truth, 400, 0.0, shift, 1);
    } else {
        m = ResonanceTable(truth, 30, 0.0, 1, false);
        for (std::size_t i = 0; i < m.x.size(); ++i) {
            CircuitParameters at = truth;
            at.f = m.x[i];
            // Independent of the fit's own model: the RMS from a fine sampling of the exact current.
            if (c.reading == ReadingKind::Rms) {
                // One full period in 20000 steps, so the mean of the squares is the mean over the
                // period. The result replaces the peak from ResonanceTable instead of scaling it
                // by 1/√2, which keeps the check apart from any sine shortcut.
                std::vector<double> current(20000);
                ExactSolution(at).SampleSteadyState(1.0 / (at.f * 20000.0), current);
                double sum = 0.0;
                for (const double v : current)
                    sum += v * v;
                m.y[i] = std::sqrt(sum / 20000.0);
            } else if (c.reading == ReadingKind::PeakToPeak) {
                m.y[i] *= 2.0;
            }
        }
    }
    // The setup's probe factor of 10 applies to both kinds of reading, so both are divided by it.
    // A current of 0.1 A becomes 0.1 × 4.7 / 10 = 0.047 as a resistor voltage, or 0.01 as a
    // current; the fit has to undo this.
    if (c.resistorVoltage) {
        m.resistorVoltage = true;
        for (double& y : m.y)
            y *= 4.7 / 10.0; // the voltage across 4.7 ohm, read through a ×10 probe
    } else {
        for (double& y : m.y)
            y /= 10.0;
    }
    const FitResult result = FitCircuit(m, setup);
    // The RMS model averages 1024 samples a period, a relative 1e-6 from the integral.
    const double tolerance = c.reading == ReadingKind::Rms ? 1e-5 : 1e-8;
    // Ratios make the tolerance relative, so one limit serves ohms, farads, henries and volts
    // alike. For values held fixed the ratio also confirms that the fit left them alone.
    EXPECT_NEAR(result.circuit.R / truth.R, 1.0, tolerance);
    EXPECT_NEAR(result.circuit.C / truth.C, 1.0, tolerance);
    EXPECT_NEAR(result.circuit.L / truth.L, 1.0, tolerance);
    EXPECT_NEAR(result.circuit.E / truth.E, 1.0, tolerance);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(result.values[k].has_value(), c.free[k]);
    if (c.waveform) {
        ASSERT_TRUE(result.shift);
        EXPECT_NEAR(result.shift->value, shift, 1e-9);
    } else {
        EXPECT_FALSE(result.shift);
    }
    // The reading largest in magnitude, sign ignored because a waveform swings both ways. It sets
    // the scale for the scatter, which should be close to zero without noise.
    const double largest = *std::max_element(m.y.begin(), m.y.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    EXPECT_LT(result.scatter, (c.reading == ReadingKind::Rms ? 1e-4 : 1e-6) * std::abs(largest));
    EXPECT_FALSE(result.weighted);
    // Points less free values, less one more for the shift of a waveform: 30 - 1 = 29 for
    // resonance_R and 400 - 2 - 1 = 397 for waveform_RC.
    EXPECT_EQ(result.degreesOfFreedom, static_cast<int>(m.x.size()) - static_cast<int>(std::count(c.free.begin(), c.free.end(), true)) -
                                           (c.waveform ? 1 : 0));
}

// No resonance case frees all four values, because the peaks fix only three combinations of them.
// Holding L makes E, R and C separately measurable, and holding E and C does the same for R and L.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoiseFreeFitTest,
    testing::Values(NoiseFreeCase{"resonance_R", kR, false, ReadingKind::Peak, false},
                    NoiseFreeCase{"resonance_RC_resistor_voltage", kRC, false, ReadingKind::Peak, true},
                    NoiseFreeCase{"resonance_ERC_peak_to_peak", {true, true, false, true}, false,
                                  ReadingKind::PeakToPeak, true},
                    NoiseFreeCase{"resonance_RL_rms", {false, true, true, false}, false, ReadingKind::Rms, false},
                    NoiseFreeCase{"waveform_RC", kRC, true, ReadingKind::Peak, true},
                    NoiseFreeCase{"waveform_ER", {true, true, false, false}, true, ReadingKind::Peak, false}),
    [](const testing::TestParamInfo<NoiseFreeCase>& row) { return std::string(row.param.name); });

/// √diag((JᵀWJ)⁻¹) in the physical values, with J by central differences of the exact solution itself.
std::vector<double> IndependentUncertainties(const FitMeasurements& m, const FitResult& result, bool scaleByChi2)
{
    // Valid only for a fit with R and C free, on plain currents (peaks or instantaneous values),
    // since the model below applies no resistor, probe or RMS conversion.
    const bool waveform = m.waveform;
    const int inputs = waveform ? 3 : 2; // R, C (and the shift)
    const auto n = static_cast<Eigen::Index>(m.x.size());
    Eigen::MatrixXd J(n, inputs);
    Eigen::VectorXd w(n);
    // For a waveform x is a time and the frequency stays that of the fitted circuit; for a
    // resonance table x is itself the frequency and the shift is ignored.
    auto model = [&](double R, double C, double shift, double x) {
        CircuitParameters c = result.circuit;
        c.R = R;
        c.C = C;
        if (waveform)
            return ExactSolution(c).SteadyStateAt(x + shift).iserie;
        c.f = x;
        return ExactSteadyStatePeak(c);
    };
    const double R = result.circuit.R, C = result.circuit.C, s = waveform ? result.shift->value : 0.0;
    // Steps are relative, a hundred-thousandth of R, of C and of one period, because the inputs
    // differ by many orders of magnitude. A central difference has an error of order h², far below
    // the 1e-5 the tests allow.
    const double hR = R * 1e-5, hC = C * 1e-5, hs = 1e-5 / result.circuit.f;
    for (Eigen::Index i = 0; i < n; ++i) {
        const double x = m.x[static_cast<std::size_t>(i)];
        J(i, 0) = (model(R + hR, C, s, x) - model(R - hR, C, s, x)) / (2 * hR);
        J(i, 1) = (model(R, C + hC, s, x) - model(R, C - hC, s, x)) / (2 * hC);
        if (waveform)
            J(i, 2) = (model(R, C, s + hs, x) - model(R, C, s - hs, x)) / (2 * hs);
        // Without uncertainties the weights are all 1, so the covariance comes out in arbitrary
        // units until the χ² scaling below supplies the actual scatter.
        const double sigma = m.uncertainty.empty() ? 1.0 : m.uncertainty[static_cast<std::size_t>(i)];
        w[i] = 1.0 / (sigma * sigma);
    }
    Eigen::MatrixXd covariance = (J.transpose() * w.asDiagonal() * J).inverse();
    if (scaleByChi2) {
        double chi2 = 0.0;
        for (Eigen::Index i = 0; i < n; ++i) {
            const double r = m.y[static_cast<std::size_t>(i)] - model(R, C, s, m.x[static_cast<std::size_t>(i)]);
            chi2 += r * r * w[i];
        }
        // Divides by the degrees of freedom, here 50 - 2 = 48 for a table of 50 points, to
        // estimate the variance of one reading from the residuals.
        covariance *= chi2 / static_cast<double>(n - inputs);
    }
    std::vector<double> sigmas;
    for (int k = 0; k < inputs; ++k)
        sigmas.push_back(std::sqrt(covariance(k, k)));
    // The order is R, C, then the shift for a waveform. Callers therefore compare expected[0] with
    // values[1] and expected[1] with values[3].
    return sigmas;
}

TEST(FitUncertaintyTest, EqualsTheInverseOfTheWeightedNormalMatrix)
{
    const FitMeasurements m = ResonanceTable(TrueCircuit(), 50, 0.02, 7, true);
    const FitResult result = FitCircuit(m, StartingSetup(kRC));
    ASSERT_TRUE(result.weighted);
    const std::vector<double> expected = IndependentUncertainties(m, result, false);
    EXPECT_NEAR(result.values[1]->uncertainty / expected[0], 1.0, 1e-5);
    EXPECT_NEAR(result.values[3]->uncertainty / expected[1], 1.0, 1e-5);
    // With 48 degrees of freedom the reduced χ² scatters around 1 by about √(2/48) = 0.2, so the
    // limit of 0.5 leaves some two and a half standard deviations.
    EXPECT_NEAR(result.reducedChi2(), 1.0, 0.5);
}

TEST(FitUncertaintyTest, WithoutUncertaintiesIsScaledByTheReducedChiSquare)
{
    const FitMeasurements m = ResonanceTable(TrueCircuit(), 50, 0.02, 8, false);
    const FitResult result = FitCircuit(m, StartingSetup(kRC));
    ASSERT_FALSE(result.weighted);
    const std::vector<double> expected = IndependentUncertainties(m, result, true);
    EXPECT_NEAR(result.values[1]->uncertainty / expected[0], 1.0, 1e-5);
    EXPECT_NEAR(result.values[3]->uncertainty / expected[1], 1.0, 1e-5);
    // Each point's σ is the residuals' own scatter: here close to the 2 % noise at the typical peak.
    EXPECT_DOUBLE_EQ(result.reducedChi2(), 1.0);
    // The scatter must be the root of the squared residuals over 50 points - 2 free values = 48,
    // not over the number of points.
    double sum = 0.0;
    for (const double r : result.residuals)
        sum += r * r;
    EXPECT_NEAR(result.scatter, std::sqrt(sum / 48.0), 1e-12);
}

// The shift is fitted along with R and C, so it takes a row and column of the covariance and one
// degree of freedom (300 - 3 = 297). Treating it as known would drop its correlation with the
// other two.
TEST(FitUncertaintyTest, OfAWaveformIncludesTheShift)
{
    CircuitParameters truth = TrueCircuit();
    const FitMeasurements m = Waveform(truth, 300, 0.005, 2.0e-3, 9);
    const FitResult result = FitCircuit(m, StartingSetup(kRC));
    const std::vector<double> expected = IndependentUncertainties(m, result, true);
    EXPECT_NEAR(result.values[1]->uncertainty / expected[0], 1.0, 1e-5);
    EXPECT_NEAR(result.values[3]->uncertainty / expected[1], 1.0, 1e-5);
    EXPECT_NEAR(result.shift->uncertainty / expected[2], 1.0, 1e-5);
}

TEST(FitUncertaintyTest, PropagatesToFrisAndQris)
{
    // With C alone free, fris ∝ C^(-1/2); with R alone free, Qris ∝ 1/R.
    const FitMeasurements m = ResonanceTable(TrueCircuit(), 40, 0.02, 10, true);
    // A 1 % uncertainty in C must become 0.5 % in both fris and Qris. The readings come from a
    // circuit whose R also differs from the default held here, so the fit is a poor one, but the
    // propagation rule holds at whatever values it ends on.
    const FitResult c = FitCircuit(m, StartingSetup({false, false, false, true}));
    EXPECT_NEAR(c.fris.uncertainty, 0.5 * c.fris.value * c.values[3]->uncertainty / c.values[3]->value, 1e-12 * c.fris.value);
    EXPECT_NEAR(c.Qris.uncertainty, 0.5 * c.Qris.value * c.values[3]->uncertainty / c.values[3]->value, 1e-12 * c.Qris.value);
    const FitResult r = FitCircuit(m, StartingSetup(kR));
    // L and C are both held, so fris is exact: 1 / (2π √(0.1 × 1e-5)), about 159.15 Hz.
    EXPECT_EQ(r.fris.uncertainty, 0.0);
    EXPECT_NEAR(r.Qris.uncertainty, r.Qris.value * r.values[1]->uncertainty / r.values[1]->value, 1e-12 * r.Qris.value);
    EXPECT_NEAR(r.fris.value, 1.0 / (kTwoPi * std::sqrt(0.1 * 1e-5)), 1e-9);
}

// Fractions of repeated fits whose R lies within one and within two of its own stated
// uncertainties from the truth.
struct Coverage {
    double within1 = 0.0, within2 = 0.0;
};

// Calls make with seeds 1 to `seeds`, so each fit sees fresh noise. R must be free in the setup,
// as its fitted value is read without a check, and seeds must be above 0 for the final division.
template <class Make>
Coverage MeasureCoverage(int seeds, const Make& make, const FitSetup& setup, double trueR)
{
    int one = 0, two = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        const FitResult result = FitCircuit(make(static_cast<unsigned>(seed)), setup);
        const double deviation = std::abs(result.values[1]->value - trueR) / result.values[1]->uncertainty;
        one += deviation <= 1.0;
        two += deviation <= 2.0;
    }
    return {one / static_cast<double>(seeds), two / static_cast<double>(seeds)};
}

// Gaussian errors give 68.3 % within one σ and 95.4 % within two. Over 300 fits these fractions
// vary by about 2.7 and 1.2 points, so the bands allow roughly three standard deviations or more.
// Uncertainties stated too small push the fractions below the bands, too large above them.
TEST(FitCoverageTest, ResonanceTableUncertaintiesMeanWhatTheySay)
{
    const Coverage coverage = MeasureCoverage(
        300, [](unsigned seed) { return ResonanceTable(TrueCircuit(), 25, 0.03, seed, true); }, StartingSetup(kRC), 33.0);
    EXPECT_GE(coverage.within1, 0.60);
    EXPECT_LE(coverage.within1, 0.76);
    EXPECT_GE(coverage.within2, 0.90);
    EXPECT_LE(coverage.within2, 0.99);
}

// No uncertainties are passed, so σ is estimated from the residuals. With 120 - 3 = 117 degrees of
// freedom that estimate is good enough for the same Gaussian bands to apply.
TEST(FitCoverageTest, WaveformUncertaintiesMeanWhatTheySay)
{
    const Coverage coverage = MeasureCoverage(
        300, [](unsigned seed) { return Waveform(TrueCircuit(), 120, 0.01, 1.0e-3, seed); }, StartingSetup(kRC), 33.0);
    EXPECT_GE(coverage.within1, 0.60);
    EXPECT_LE(coverage.within1, 0.76);
    EXPECT_GE(coverage.within2, 0.90);
    EXPECT_LE(coverage.within2, 0.99);
}

TEST(FitTest, PointsLeftOutAreNotFittedButGetAModelValue)
{
    FitMeasurements m = ResonanceTable(TrueCircuit(), 20, 0.0, 1, false);
    m.included.assign(m.x.size(), true);
    m.y[5] *= 3.0; // an outlier, left out
    m.included[5] = false;
    const FitResult result = FitCircuit(m, StartingSetup(kRC));
    EXPECT_NEAR(result.circuit.R, 33.0, 1e-6);
    // 20 points less the one left out, less 2 free values.
    EXPECT_EQ(result.degreesOfFreedom, 17);
    ASSERT_EQ(result.residuals.size(), 20u);
    // Residuals are reading minus model and keep an entry for the left-out point. Its reading is
    // three times the true peak, so the residual is 3 - 1 = 2 times the model.
    EXPECT_NEAR(result.residuals[5], 2.0 * result.model[5], 1e-9);
}

// A fit that must be refused, with the exact message expected. The measurements are a function so
// that they are built when the test runs, not when the cases are registered.
struct FailingCase {
    const char* name;
    std::function<FitMeasurements()> measurements;
    std::array<bool, 4> free;
    const char* message;
};

class FailingFitTest : public testing::TestWithParam<FailingCase> {};

TEST_P(FailingFitTest, SaysWhy)
{
    try {
        FitCircuit(GetParam().measurements(), StartingSetup(GetParam().free));
        // Reached only when the fit did not throw; it fails the test and returns.
        FAIL() << "fitted";
    } catch (const FitError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// A fit needs at least one point more than it has free values, hence 3 for two and 2 for one.
// Having enough points is not sufficient: doubling E, R and L while halving C leaves E·√(C/L), R/L
// and L·C unchanged, so 30 peaks still cannot fix all four values.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingFitTest,
    testing::Values(
        FailingCase{"two_points_for_two_values", [] { return ResonanceTable(TrueCircuit(), 2, 0.01, 1, false); }, kRC,
                    "troppo pochi punti: 2 nel fit per 2 valori liberi, ne servono almeno 3"},
        FailingCase{"all_at_one_frequency",
                    [] {
                        // Six points pass the count, but at a single frequency a change of R can
                        // be offset by one of C, so the refusal comes from the dependence between
                        // the two.
                        FitMeasurements m = ResonanceTable(TrueCircuit(), 6, 0.01, 1, false);
                        std::fill(m.x.begin(), m.x.end(), 150.0);
                        return m;
                    },
                    kRC,
                    "i dati non bastano a fissare insieme R e C: cambiandoli in un certo modo il modello non cambia "
                    "(servono punti a frequenze diverse, o meno valori liberi)"},
        FailingCase{"resonance_peaks_fix_three_of_four",
                    // The peaks depend on E·√(C/L), R/L and L·C only.
                    [] { return ResonanceTable(TrueCircuit(), 30, 0.01, 1, false); }, {true, true, true, true},
                    "i dati non bastano a fissare insieme E, R, L e C: cambiandoli in un certo modo il modello non "
                    "cambia (servono punti a frequenze diverse, o meno valori liberi)"},
        FailingCase{"nothing_free", [] { return ResonanceTable(TrueCircuit(), 6, 0.01, 1, false); },
                    {false, false, false, false}, "nessun valore libero: scegliere almeno uno fra E, R, L e C"},
        FailingCase{"all_left_out",
                    [] {
                        FitMeasurements m = ResonanceTable(TrueCircuit(), 6, 0.01, 1, false);
                        m.included.assign(6, false);
                        return m;
                    },
                    kR, "troppo pochi punti: 0 nel fit per 1 valore libero, ne servono almeno 2"}),
    [](const testing::TestParamInfo<FailingCase>& row) { return std::string(row.param.name); });

TEST(FitTest, StopsWhenTheProgressSaysSo)
{
    int calls = 0;
    try {
        // Returning false from the progress function cancels the fit. The third call does so, and
        // the count of exactly 3 afterwards shows that it is not called again.
        FitCircuit(ResonanceTable(TrueCircuit(), 30, 0.01, 1, false), StartingSetup(kRC), [&calls](double fraction) {
            EXPECT_GE(fraction, 0.0);
            EXPECT_LE(fraction, 1.0);
            return ++calls < 3;
        });
        FAIL() << "fitted";
    } catch (const FitError& error) {
        EXPECT_STREQ(error.what(), "adattamento annullato");
    }
    EXPECT_EQ(calls, 3);
}

TEST(FitParametersTest, ReadsListsOfTheFourNames)
{
    // The inner parentheses keep the macro from splitting its arguments at the commas between the
    // braces. The flags follow the fixed order E, R, L, C however the list is written, so "C,R"
    // sets the second and fourth.
    EXPECT_EQ(ParseFitParameters("R"), (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(ParseFitParameters("C,R"), (std::array<bool, 4>{false, true, false, true}));
    EXPECT_EQ(ParseFitParameters("E, L"), (std::array<bool, 4>{true, false, true, false}));
    // One unknown name rejects the whole list; an empty list and a lower-case name are rejected
    // too.
    EXPECT_EQ(ParseFitParameters("R,X"), std::nullopt);
    EXPECT_EQ(ParseFitParameters(""), std::nullopt);
    EXPECT_EQ(ParseFitParameters("r"), std::nullopt);
}

} // namespace
} // namespace rlc

namespace rlc {
namespace {

struct PeakCase {
    const char* name;
    bool resistorVoltage;
    double probe;
    ReadingKind reading;
    double i, di; // of a reading of 2 with an uncertainty of 0.1
};

class PeakCurrentTest : public testing::TestWithParam<PeakCase> {};

TEST_P(PeakCurrentTest, GoesBackToThePeakCurrent)
{
    FitMeasurements m;
    m.resistorVoltage = GetParam().resistorVoltage;
    m.x = {100.0};
    m.y = {2.0};
    m.uncertainty = {0.1};
    FitSetup setup;
    // Set for the current readings as well, whose expected values show that the resistor plays no
    // part in them.
    setup.measuringResistor = 4.0;
    setup.probeFactor = GetParam().probe;
    setup.reading = GetParam().reading;
    const std::vector<PeakCurrent> peaks = AsPeakCurrents(m, setup);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_DOUBLE_EQ(peaks[0].i, GetParam().i);
    EXPECT_DOUBLE_EQ(peaks[0].di, GetParam().di);
}

// A voltage goes back by probe / 4 Ω: 2 × 10 / 4 = 5. Peak to peak is halved as well, 2 / 4 / 2 =
// 0.25, and RMS is multiplied by √2. These are pure factors, so the uncertainty takes the same
// one: 0.1 × 10 / 4 = 0.25.
INSTANTIATE_TEST_SUITE_P(
    Readings, PeakCurrentTest,
    testing::Values(PeakCase{"current_peak", false, 1.0, ReadingKind::Peak, 2.0, 0.1},
                    PeakCase{"voltage_peak_through_a_divided_probe", true, 10.0, ReadingKind::Peak, 5.0, 0.25},
                    PeakCase{"voltage_peak_to_peak", true, 1.0, ReadingKind::PeakToPeak, 0.25, 0.0125},
                    PeakCase{"current_rms", false, 1.0, ReadingKind::Rms, 2.0 * 1.4142135623730951,
                             0.1 * 1.4142135623730951}),
    [](const testing::TestParamInfo<PeakCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace rlc
