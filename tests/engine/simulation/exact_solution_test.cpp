/*
 * Checks the closed-form solution of the RLC circuit under a square wave that is E for the first
 * half period and 0 for the second. A Runge–Kutta integration written here serves as an
 * independent reference for starts, peaks and samples across damping and frequency; limits worked
 * out by hand cover the extremes the integration does not. Further tests compare the stepped
 * currents with the closed form, measure how far the simulation lies from it, and pin down the
 * messages for circuits without a steady state or beyond the range of double.
 */
#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "simulation/exact_solution.h"
#include "core/number_text.h"
#include "simulation/period_stepper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using rlc::CircuitParameters;
using rlc::ExactSolution;
using rlc::FaultKind;
using rlc::testing_support::DefaultParameters;
using rlc::testing_support::ExpectFault;

// N and NP keep their defaults; the closed form takes its times from f, and the tests that step
// set N themselves.
CircuitParameters Circuit(double E, double R, double C, double L, double f)
{
    CircuitParameters p = DefaultParameters();
    p.E = E;
    p.R = R;
    p.C = C;
    p.L = L;
    p.f = f;
    return p;
}

// The undamped resonance 1 / (2π√(LC)), with R left out. The defaults L = 0.1 and C = 1e-5 give
// √(LC) = 1e-3 and about 159.155 Hz.
double Resonance(const CircuitParameters& p) { return 1.0 / (2.0 * std::numbers::pi * std::sqrt(p.L * p.C)); }

// The circuit integrated by classical Runge–Kutta, 1e5 steps a period, the source switching on a step boundary.
class RungeKutta {
public:
    // Must be even, so that the switch at half a period falls between two steps, and a multiple of
    // the 20 samples used below, so that each sample time is also a step.
    static constexpr int kSteps = 100'000;

    explicit RungeKutta(const CircuitParameters& p) : m_p(p), m_h(1.0 / p.f / kSteps) {}

    struct State {
        double i = 0.0, v = 0.0;
    };

    // One period from `s`, the currents of its samples 0 to kSteps into `currents` where given.
    State Period(State s, std::vector<double>* currents = nullptr) const
    {
        // The start counts as sample 0, so a period leaves kSteps + 1 currents and the last is the
        // start of the next period.
        if (currents)
            currents->assign(1, s.i);
        for (int n = 0; n < kSteps; ++n) {
            // Steps 0 to 49,999 see E and the rest see 0. The level is held through a whole step,
            // so none of the four stages looks across the jump.
            s = Step(s, n < kSteps / 2 ? m_p.E : 0.0);
            if (currents)
                currents->push_back(s.i);
        }
        return s;
    }

    // The state the period map holds fixed, which period after period from rest tends to: the map is affine,
    // so three periods give it whole.
    State SteadyStart() const
    {
        // The period started from zero gives the map's constant part b. Starting from a unit
        // current and a unit voltage, and subtracting b, gives the two columns of its matrix M.
        const State b = Period({0.0, 0.0});
        const State ci = Period({1.0, 0.0}), cv = Period({0.0, 1.0});
        // These are the entries of I - M. The fixed point solves (I - M)·x = b, done here by
        // Cramer's rule, so det must not be zero: the circuit needs a steady state.
        const double m11 = 1.0 - (ci.i - b.i), m12 = -(cv.i - b.i);
        const double m21 = -(ci.v - b.v), m22 = 1.0 - (cv.v - b.v);
        const double det = m11 * m22 - m12 * m21;
        return {(b.i * m22 - m12 * b.v) / det, (m11 * b.v - m21 * b.i) / det};
    }

    // The largest |i| of a period from `s`, refined between samples by the parabola through the three around it;
    // at a switching instant, where the slope jumps, the sample itself.
    double PeriodPeak(State s) const
    {
        std::vector<double> currents;
        Period(s, &currents);
        std::size_t top = 0;
        for (std::size_t n = 0; n < currents.size(); ++n)
            if (std::abs(currents[n]) > std::abs(currents[top]))
                top = n;
        // At either end a neighbour is missing, and in the middle the slope jumps, so a parabola
        // through three points would not follow the curve.
        if (top == 0 || top == kSteps / 2 || top == kSteps)
            return std::abs(currents[top]);
        const double y0 = currents[top - 1], y1 = currents[top], y2 = currents[top + 1];
        const double curvature = y0 - 2.0 * y1 + y2;
        // Three points on a straight line have no vertex, and the division below would be by zero.
        if (curvature == 0.0)
            return std::abs(y1);
        // The height of the vertex. For y0 = -0.5625, y1 = 0.9375, y2 = 0.4375 the curvature is -2
        // and y2 - y0 is 1, so the result is 0.9375 + 1/16 = 1, the top of 1 - (x - 0.25)².
        return std::abs(y1 - (y2 - y0) * (y2 - y0) / (8.0 * curvature));
    }

private:
    // The circuit's two equations, L·di/dt = e - v - R·i and C·dv/dt = i.
    State Derivative(State s, double e) const { return {(e - s.v - m_p.R * s.i) / m_p.L, s.i / m_p.C}; }

    State Step(State s, double e) const
    {
        const auto along = [&](State k, double by) { return State{s.i + by * k.i, s.v + by * k.v}; };
        // One slope at the start, two at the middle, each using the one before, and one at the
        // end. The weights 1, 2, 2, 1 over 6 then make the error over a period fall with the
        // fourth power of the step.
        const State k1 = Derivative(s, e);
        const State k2 = Derivative(along(k1, m_h / 2.0), e);
        const State k3 = Derivative(along(k2, m_h / 2.0), e);
        const State k4 = Derivative(along(k3, m_h), e);
        return {s.i + m_h / 6.0 * (k1.i + 2.0 * k2.i + 2.0 * k3.i + k4.i),
                s.v + m_h / 6.0 * (k1.v + 2.0 * k2.v + 2.0 * k3.v + k4.v)};
    }

    CircuitParameters m_p;
    double m_h;
};

struct OracleCase {
    const char* name;
    double E, R, C, L;
    double fOverFris; // the square wave's frequency in units of the resonance's
};

void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }

CircuitParameters ParametersOf(const OracleCase& c)
{
    // The frequency of 1 is overwritten on the next line. Resonance reads only L and C, so it can
    // be asked before f is known.
    CircuitParameters p = Circuit(c.E, c.R, c.C, c.L, 1.0);
    p.f = c.fOverFris * Resonance(p);
    return p;
}

class AgainstRungeKutta : public testing::TestWithParam<OracleCase> {};

TEST_P(AgainstRungeKutta, SteadyStateStartAndPeak)
{
    const CircuitParameters p = ParametersOf(GetParam());
    const RungeKutta rk(p);
    const RungeKutta::State start = rk.SteadyStart();
    const ExactSolution exact(p);
    const rlc::CircuitState s = exact.SteadyStateStart();
    const double currentScale = exact.SteadyStatePeak();
    // The tolerances are fractions of the peak current and of E rather than of the values
    // compared, which may pass close to zero.
    EXPECT_NEAR(s.iserie, start.i, 1e-10 * currentScale);
    EXPECT_NEAR(s.vC, start.v, 1e-10 * std::abs(p.E));
    const double peak = rk.PeriodPeak(start);
    EXPECT_NEAR(exact.SteadyStatePeak(), peak, 2e-11 * peak);
    EXPECT_NEAR(rlc::ExactSteadyStatePeak(p), peak, 2e-11 * peak);
}

TEST_P(AgainstRungeKutta, FirstPeriodsFromRest)
{
    const CircuitParameters p = ParametersOf(GetParam());
    const RungeKutta rk(p);
    const ExactSolution exact(p);
    // Holds the state at the start of period k: zero for k = 1, then advanced at the end of the
    // loop, after the comparisons that need the start.
    RungeKutta::State s;
    for (std::int64_t k = 1; k <= 3; ++k) {
        const rlc::CircuitState start = exact.TransientPeriodStart(k);
        const double peak = rk.PeriodPeak(s);
        EXPECT_NEAR(start.iserie, s.i, 1e-10 * peak) << k;
        EXPECT_NEAR(start.vC, s.v, 1e-10 * std::abs(p.E)) << k;
        EXPECT_NEAR(exact.TransientPeriodPeak(k), peak, 1e-10 * peak) << k;
        s = rk.Period(s);
    }
}

TEST_P(AgainstRungeKutta, ValuesAtTheSampleTimes)
{
    const CircuitParameters p = ParametersOf(GetParam());
    const RungeKutta rk(p);
    const ExactSolution exact(p);
    constexpr int kSamples = 20; // every 5000th step of the integration
    const double dt = 1.0 / p.f / kSamples;
    std::vector<double> steady, transient, vC(kSamples + 1), vL(kSamples + 1), rkSteady, rkTransient;
    steady.resize(kSamples + 1);
    transient.resize(kSamples + 1);
    exact.SampleSteadyState(dt, steady, vC, vL);
    rk.Period(rk.SteadyStart(), &rkSteady);
    // One period from rest ends where the second begins, so integrating on from here gives the
    // currents that SampleTransient is asked for with period 2.
    const RungeKutta::State second = rk.Period({});
    exact.SampleTransient(2, dt, transient);
    rk.Period(second, &rkTransient);
    const double scale = exact.SteadyStatePeak();
    for (int m = 0; m <= kSamples; ++m) {
        // Sample m falls on step 5000·m of the integration, so the two are compared at the same
        // instant without interpolation.
        const auto n = static_cast<std::size_t>(m * (RungeKutta::kSteps / kSamples));
        EXPECT_NEAR(steady[static_cast<std::size_t>(m)], rkSteady[n], 2e-11 * scale) << m;
        EXPECT_NEAR(transient[static_cast<std::size_t>(m)], rkTransient[n], 2e-11 * scale) << m;
        if (m == 0 || 2 * m == kSamples || m == kSamples)
            continue; // e switches there
        const double e = 2 * m < kSamples ? p.E : 0.0;
        const auto j = static_cast<std::size_t>(m);
        // Kirchhoff's law ties the three outputs together: what the source gives beyond vC and
        // R·iserie lies across the inductor. This checks vC and vL without the reference
        // integration.
        EXPECT_NEAR(vL[j], e - vC[j] - p.R * steady[j], 1e-12 * std::abs(p.E)) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DampingAndFrequency, AgainstRungeKutta,
    testing::Values(OracleCase{"DefaultsUnderdampedAtResonance", 10.0, 25.0, 1e-5, 0.1, 159.0 * 2e-3 * std::numbers::pi},
                    OracleCase{"UnderdampedQ20", 10.0, 5.0, 1e-5, 0.1, 1.0},
                    OracleCase{"UnderdampedThirdHarmonic", 10.0, 5.0, 1e-5, 0.1, 1.0 / 3.0},
                    OracleCase{"UnderdampedBelowResonance", 10.0, 25.0, 1e-5, 0.1, 0.05},
                    OracleCase{"UnderdampedAboveResonance", 10.0, 25.0, 1e-5, 0.1, 5.0},
                    OracleCase{"UnderdampedFarAboveResonance", 10.0, 25.0, 1e-5, 0.1, 100.0},
                    OracleCase{"JustUnderdamped", 10.0, 199.9, 1e-5, 0.1, 1.0},
                    OracleCase{"CriticallyDamped", 10.0, 200.0, 1e-5, 0.1, 1.0},
                    OracleCase{"JustOverdamped", 10.0, 200.1, 1e-5, 0.1, 1.0},
                    OracleCase{"Overdamped", 10.0, 1000.0, 1e-5, 0.1, 1.0},
                    OracleCase{"HeavilyOverdamped", 10.0, 1e4, 1e-5, 0.1, 1.0},
                    OracleCase{"NegativeSource", -3.0, 25.0, 1e-5, 0.1, 1.0},
                    OracleCase{"MicroCircuit", 5.0, 4700.0, 2.2e-9, 1e-2, 2.0}),
    [](const auto& row) { return std::string(row.param.name); });

struct SteppedCase {
    OracleCase circuit;
    std::int32_t N;
};

void PrintTo(const SteppedCase& c, std::ostream* os) { *os << c.circuit.name << ", N = " << c.N; }

class SteppedCurrent : public testing::TestWithParam<SteppedCase> {};

// The largest difference between stepped and closed-form samples, over the largest closed-form one.
double WorstRelative(const std::vector<double>& stepped, const std::vector<double>& closed)
{
    // The error is taken over the largest closed-form sample and not sample by sample, because the
    // current passes through zero, where a relative error has no meaning.
    double peak = 0.0, worst = 0.0;
    for (std::size_t m = 0; m < closed.size(); ++m) {
        peak = std::max(peak, std::abs(closed[m]));
        worst = std::max(worst, std::abs(stepped[m] - closed[m]));
    }
    return worst / peak;
}

TEST_P(SteppedCurrent, AgreesWithTheClosedFormAtEverySample)
{
    CircuitParameters p = ParametersOf(GetParam().circuit);
    p.N = GetParam().N;
    const double dt = rlc::ComputeTimeStep(p);
    const ExactSolution exact(p);
    // N + 2 samples: the steady state past the period's end, the run from rest over its one period.
    const auto count = static_cast<std::size_t>(p.N) + 2;
    // Indices 0 to N + 1, one sample beyond the period's end at index N, so the steady state has
    // to continue into the next period.
    std::vector<double> closed(count), stepped(count, std::nan(""));
    exact.SampleSteadyState(dt, closed);
    exact.StepSteadyStateCurrent(dt, stepped);
    EXPECT_LT(WorstRelative(stepped, closed), 1e-12);
    // The first period starts from rest, the second from a state still far from settled, and the
    // fortieth from one that may have settled, depending on the damping.
    for (const std::int64_t k : {1, 2, 40}) {
        closed.assign(count - 1, 0.0);
        stepped.assign(count - 1, std::nan(""));
        exact.SampleTransient(k, dt, closed);
        exact.StepTransientCurrent(k, dt, stepped);
        EXPECT_LT(WorstRelative(stepped, closed), 1e-12) << "period " << k;
        EXPECT_EQ(stepped.front(), closed.front()) << "period " << k; // each half starts on the closed form
    }
}

INSTANTIATE_TEST_SUITE_P(
    DampingAndN, SteppedCurrent,
    testing::ValuesIn([] {
        std::vector<SteppedCase> cases;
        for (const OracleCase& c : {OracleCase{"Defaults", 10.0, 25.0, 1e-5, 0.1, 159.0 * 2e-3 * std::numbers::pi},
                                    OracleCase{"HighQ", 10.0, 0.05, 1e-5, 0.1, 1.0},
                                    OracleCase{"UnderdampedFarBelowResonance", 10.0, 25.0, 1e-5, 0.1, 0.01},
                                    OracleCase{"CriticallyDamped", 10.0, 200.0, 1e-5, 0.1, 1.0},
                                    OracleCase{"Overdamped", 10.0, 1000.0, 1e-5, 0.1, 1.0},
                                    OracleCase{"HeavilyOverdamped", 10.0, 1e4, 1e-5, 0.1, 1.0}})
            for (const std::int32_t N : {3, 1000, 1'000'000})
                cases.push_back({c, N});
        return cases;
    }()),
    [](const auto& row) { return std::string(row.param.circuit.name) + "N" + std::to_string(row.param.N); });

TEST(ExactSolution, DefaultsGiveTheCircuitsPeakNotTheSimulations)
{
    CircuitParameters p = DefaultParameters();
    // The simulated peak rounds to 0.261 and the exact one to 0.255. The gap belongs to the
    // simulation's step and is expected, so neither value may be adjusted to the other.
    EXPECT_NEAR(rlc::ExactSteadyStatePeak(p), 0.25462, 5e-6);
    rlc::SampleBuffers b;
    const double simulated = rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b);
    EXPECT_EQ(rlc::FormatNumber(simulated, rlc::NumberFormat::Scientific2), "2.61E-01");
}

TEST(ExactSolution, DefaultsPeakToItsDigits)
{
    // A 40-digit evaluation of the closed form gives 0.25462026201717053...: the double nearest it, or its neighbour.
    const double peak = rlc::ExactSteadyStatePeak(DefaultParameters());
    // The tolerance is about 5.7e-17, and doubles between 0.25 and 0.5 lie 2^-54, about 5.6e-17,
    // apart. That admits one neighbour on each side and no second one.
    EXPECT_NEAR(peak, 0.25462026201717053, 0.25462026201717053 * std::numeric_limits<double>::epsilon());
}

// As f falls the rates R/(4·L·f) and 1/(2·f·√(L·C)) grow without bound, and the peak of each half period tends to that
// of the step response from the other half's equilibrium, 0.0834 A at the defaults' circuit.
class TinyFrequency : public testing::TestWithParam<double> {};

TEST_P(TinyFrequency, GivesTheStepResponsesPeak)
{
    CircuitParameters p = DefaultParameters();
    p.f = GetParam();
    EXPECT_NEAR(rlc::ExactSteadyStatePeak(p), 0.08335080550309398, 1e-14);
}

// Squaring the rate is where a direct formula would fail: R/(4·L·f) is 6.25e151 at f = 1e-150,
// whose square still fits a double, and 6.25e155 at f = 1e-154, whose square does not.
INSTANTIATE_TEST_SUITE_P(Frequencies, TinyFrequency, testing::Values(1e-3, 1e-150, 1e-154, 1e-160, 1e-200, 1e-300),
                         [](const auto& row) { return "OneIn" + std::to_string(static_cast<int>(-std::log10(row.param))); });

TEST(ExactSolution, TheSimulationsErrorFallsAsOneOverN)
{
    CircuitParameters p = DefaultParameters();
    const double exact = rlc::ExactSteadyStatePeak(p);
    std::vector<double> errors;
    for (std::int32_t N : {1000, 2000, 4000}) {
        p.N = N;
        rlc::SampleBuffers b;
        // The sign is kept: the simulated peak lies above the exact one. NP is left alone, so N
        // alone changes between the three runs.
        errors.push_back(rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b) - exact);
    }
    EXPECT_NEAR(errors[0] * 1000.0, 6.4, 0.2); // mA × 1000/N
    // An error proportional to 1/N halves when N doubles, as expected of a first-order step.
    EXPECT_NEAR(errors[0] / errors[1], 2.0, 0.1);
    EXPECT_NEAR(errors[1] / errors[2], 2.0, 0.1);
}

TEST(ExactSolution, AtResonanceWithAHighQThePeakTendsToTheFundamentals)
{
    for (double Q : {1e2, 1e3, 1e4, 1e6}) {
        CircuitParameters p = Circuit(10.0, 1.0, 1e-5, 0.1, 1.0);
        // Q is √(L/C) / R and √(L/C) is 100 here, so Q = 100 means R = 1.
        p.R = std::sqrt(p.L / p.C) / Q;
        p.f = Resonance(p);
        // A square wave between 0 and E has a fundamental of amplitude 2E/π, and at resonance L
        // and C cancel and leave R. For Q = 100 that gives 6.37 A. The higher harmonics fade in
        // proportion to 1/Q, hence the tolerance.
        const double fundamental = 2.0 * p.E / (std::numbers::pi * p.R);
        EXPECT_NEAR(rlc::ExactSteadyStatePeak(p) / fundamental, 1.0, 2.0 / Q) << Q;
    }
}

TEST(ExactSolution, FarBelowResonanceEachHalfIsAStepResponseFromRest)
{
    for (double R : {25.0, 150.0}) {
        CircuitParameters p = Circuit(10.0, R, 1e-5, 0.1, 1.0);
        // Half a period now spans 500 resonance periods. The free oscillation has died out by the
        // next switch, so each half starts with zero current and a settled vC.
        p.f = Resonance(p) / 1000.0;
        // E/(ωL)·e^(−αt)·sin(ωt) at its first maximum, tan(ωt) = ω/α.
        const double alpha = p.R / (2.0 * p.L), w0 = 1.0 / std::sqrt(p.L * p.C);
        // Real for both resistances, since each is below the critical 200: alpha is 125 or 750
        // against w0 = 1000.
        const double w = std::sqrt(w0 * w0 - alpha * alpha);
        const double t = std::atan2(w, alpha) / w;
        const double step = p.E / (w * p.L) * std::exp(-alpha * t) * std::sin(w * t);
        EXPECT_NEAR(rlc::ExactSteadyStatePeak(p), step, 1e-12 * step) << R;
    }
}

TEST(ExactSolution, FarAboveResonanceTheCurrentIsATriangle)
{
    CircuitParameters p = DefaultParameters();
    p.f = Resonance(p) * 1e4;
    // vC stays at E/2, so L sees ±E/2 and the current ramps by E/(4·L·f) each half period.
    EXPECT_NEAR(rlc::ExactSteadyStatePeak(p), p.E / (8.0 * p.L * p.f), 1e-6 * p.E / (8.0 * p.L * p.f));
}

TEST(ExactSolution, FromRestTheSteadyStateIsReached)
{
    const ExactSolution exact(DefaultParameters());
    // Compared exactly, because the first period starts from rest by definition and no rounding is
    // allowed for.
    EXPECT_EQ(exact.TransientPeriodStart(1), (rlc::CircuitState{0.0, 0.0}));
    const double steady = exact.SteadyStatePeak();
    EXPECT_LT(exact.TransientPeriodPeak(1), steady);
    // The distance from the steady state shrinks by e^(-R/(2·L·f)), about 0.46, each period.
    // Before period 1000 it has fallen by about e^(-785), far below what a double can show.
    EXPECT_NEAR(exact.TransientPeriodPeak(1000), steady, 1e-12 * steady);
    // The period number itself becomes large here, so the terms that depend on it must vanish
    // without becoming NaN or disturbing the rest.
    EXPECT_NEAR(exact.TransientPeriodPeak(2'000'000'000), steady, 1e-12 * steady);
    const rlc::CircuitState start = exact.SteadyStateStart(), late = exact.TransientPeriodStart(1000);
    EXPECT_NEAR(late.iserie, start.iserie, 1e-12 * steady);
    EXPECT_NEAR(late.vC, start.vC, 1e-12 * 10.0);
}

TEST(ExactSolution, TheSteadyStateRepeatsAndMirrorsEachHalf)
{
    const CircuitParameters p = DefaultParameters();
    const ExactSolution exact(p);
    const double T = 1.0 / p.f;
    for (double t : {0.0, 0.1 * T, 0.37 * T, 0.49 * T}) {
        // Taken about E/2, the source changes sign every half period, and a linear circuit in
        // steady state follows it. The current turns into its negative and vC is mirrored about
        // E/2: 3 V in the first half means 7 V half a period later when E is 10.
        const rlc::CircuitValues high = exact.SteadyStateAt(t), low = exact.SteadyStateAt(t + T / 2.0);
        const rlc::CircuitValues later = exact.SteadyStateAt(t + 7.0 * T);
        EXPECT_NEAR(low.iserie, -high.iserie, 1e-12) << t;
        EXPECT_NEAR(low.vC, p.E - high.vC, 1e-11) << t;
        EXPECT_NEAR(later.iserie, high.iserie, 1e-12) << t;
    }
    // Sampled finely, the currents come up to the peak and never above it.
    std::vector<double> iserie(20001);
    // 20,000 steps and 20,001 samples, so both ends of the period are included.
    exact.SampleSteadyState(T / 20000.0, iserie);
    double sampled = 0.0;
    for (double i : iserie)
        sampled = std::max(sampled, std::abs(i));
    // No tolerance here: the peak is the supremum of the curve, and a sample above it would be an
    // error. The next check allows a small gap because the top may fall between two samples.
    EXPECT_LE(sampled, exact.SteadyStatePeak());
    EXPECT_NEAR(sampled, exact.SteadyStatePeak(), 1e-6 * sampled);
}

TEST(ExactSolution, WithoutResistanceTheRunFromRestGrowsWithoutSettling)
{
    CircuitParameters p = DefaultParameters();
    p.R = 0.0;
    p.f = Resonance(p);
    const ExactSolution exact(p);
    // Constructing the solution still succeeds at R = 0. The run from rest is well defined, and
    // just the steady-state values are out of reach.
    EXPECT_FALSE(exact.hasSteadyState());
    const RungeKutta rk(p);
    RungeKutta::State s;
    for (std::int64_t k = 1; k <= 3; ++k) {
        const double peak = rk.PeriodPeak(s);
        EXPECT_NEAR(exact.TransientPeriodPeak(k), peak, 1e-8 * peak) << k;
        s = rk.Period(s);
    }
    // Driven at resonance, the fundamental 2E/π·sin(ωt) makes the current's amplitude grow by E/(π·L) each second.
    const double growth = exact.TransientPeriodPeak(1001) - exact.TransientPeriodPeak(1000);
    // Divided by f to get the growth per period, 0.2 A here: π·L·f is 50 at E = 10, L = 0.1 and f
    // near 159.155.
    EXPECT_NEAR(growth, p.E / (std::numbers::pi * p.L * p.f), 1e-3 * growth);
}

TEST(ExactSolution, ScalesAcrossTheDoubleRange)
{
    const CircuitParameters p = DefaultParameters();
    const double peak = rlc::ExactSteadyStatePeak(p);
    for (double s : {1e-150, 1e-100, 1e100, 1e150}) {
        // R, L and 1/C scaled alike keep the time constants and scale the impedance, so the current goes as 1/s.
        const CircuitParameters q = Circuit(p.E, p.R * s, p.C / s, p.L * s, p.f);
        EXPECT_NEAR(rlc::ExactSteadyStatePeak(q) * s, peak, 1e-12 * peak) << s;
    }
    for (double E : {1e-300, 1e300}) {
        // The circuit is linear, so the current scales with E. Dividing by E brings both extremes
        // back to the size of the reference peak.
        const CircuitParameters q = Circuit(E, p.R, p.C, p.L, p.f);
        EXPECT_NEAR(rlc::ExactSteadyStatePeak(q) / E, peak / p.E, 1e-12 * peak / p.E) << E;
    }
    // L, C and R all negative are the same circuit with the current reversed.
    const CircuitParameters mirrored = Circuit(p.E, -p.R, -p.C, -p.L, p.f);
    EXPECT_NEAR(rlc::ExactSteadyStatePeak(mirrored), peak, 1e-14 * peak);
    const ExactSolution a(p), b(mirrored);
    EXPECT_NEAR(b.SteadyStateAt(1e-3).iserie, -a.SteadyStateAt(1e-3).iserie, 1e-14);
    EXPECT_NEAR(b.SteadyStateAt(1e-3).vC, a.SteadyStateAt(1e-3).vC, 1e-13);
    // Without a source the steady state is rest, and the peak must be an exact zero.
    EXPECT_EQ(rlc::ExactSteadyStatePeak(Circuit(0.0, p.R, p.C, p.L, p.f)), 0.0);
}

struct FaultCase {
    const char* name;
    double E, R, C, L, f;
    FaultKind kind;
    const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SteadyStateFaults : public testing::TestWithParam<FaultCase> {};

// Each circuit is sound in its type but has no steady-state peak that a double can hold. The
// expected texts include the input values, so they also fix how numbers are written in the
// messages.
TEST_P(SteadyStateFaults, NameWhatIsMissingOrOverflows)
{
    const FaultCase& c = GetParam();
    const CircuitParameters p = Circuit(c.E, c.R, c.C, c.L, c.f);
    // The solution is built inside the call, so the fault may come from the checks on the circuit
    // or from the peak itself. R = 0 belongs to the second kind, because such a circuit can still
    // be constructed for a run from rest.
    ExpectFault([&] { rlc::ExactSteadyStatePeak(p); }, c.kind, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SteadyStateFaults,
    testing::Values(
        FaultCase{"ZeroR", 10.0, 0.0, 1e-5, 0.1, 159.0, FaultKind::InvalidArgument,
                  "Argomento non valido nella soluzione esatta: il circuito non ha uno stato di regime, con R = 0 nulla"
                  " smorza l'oscillazione libera, che dura per sempre: la corrente non si assesta mai. (R = 0, L = 0.1,"
                  " C = 1e-05, f = 159)"},
        FaultCase{"NegativeR", 10.0, -25.0, 1e-5, 0.1, 159.0, FaultKind::InvalidArgument,
                  "Argomento non valido nella soluzione esatta: il circuito non ha uno stato di regime, con R negativa"
                  " l'oscillazione libera cresce invece di smorzarsi: la corrente non si assesta mai. (R = -25,"
                  " L = 0.1, C = 1e-05, f = 159)"},
        FaultCase{"NegativeLAndCWithPositiveR", 10.0, 25.0, -1e-5, -0.1, 159.0, FaultKind::InvalidArgument,
                  "Argomento non valido nella soluzione esatta: il circuito non ha uno stato di regime, con L e C"
                  " negative e R positiva l'oscillazione libera cresce invece di smorzarsi: la corrente non si assesta"
                  " mai. (R = 25, L = -0.1, C = -1e-05, f = 159)"},
        FaultCase{"ZeroF", 10.0, 25.0, 1e-5, 0.1, 0.0, FaultKind::DivisionByZero,
                  "Divisione per zero nella soluzione esatta: il periodo 1/f non esiste, il campo f vale 0."},
        FaultCase{"NegativeF", 10.0, 25.0, 1e-5, 0.1, -159.0, FaultKind::InvalidArgument,
                  "Argomento non valido nella soluzione esatta: f = -159 non è una frequenza positiva, e l'onda quadra"
                  " non ha un periodo."},
        FaultCase{"ZeroL", 10.0, 25.0, 1e-5, 0.0, 159.0, FaultKind::DivisionByZero,
                  "Divisione per zero nella soluzione esatta: il campo L vale 0. (R = 25, L = 0, C = 1e-05, f = 159)"},
        FaultCase{"ZeroC", 10.0, 25.0, 0.0, 0.1, 159.0, FaultKind::DivisionByZero,
                  "Divisione per zero nella soluzione esatta: il campo C vale 0. (R = 25, L = 0.1, C = 0, f = 159)"},
        FaultCase{"OppositeSignsOfLAndC", 10.0, 25.0, 1e-5, -0.1, 159.0, FaultKind::InvalidArgument,
                  "Argomento non valido nella soluzione esatta: L e C hanno segni opposti, quindi L × C è negativo e la"
                  " corrente cresce esponenzialmente senza oscillare; la soluzione esatta richiede L e C dello stesso"
                  " segno. (R = 25, L = -0.1, C = 1e-05, f = 159)"},
        FaultCase{"CurrentBeyondDouble", 1e300, 1e-300, 1e-10, 1e-10, 1.5915494309189535e9, FaultKind::Overflow,
                  "Overflow nella soluzione esatta: iserie supera l'intervallo dei numeri double. (E = 1e+300,"
                  " L = 1e-10, C = 1e-10)"},
        FaultCase{"DampingBeyondDouble", 10.0, 1e300, 1e-5, 1e-300, 159.0, FaultKind::Overflow,
                  "Overflow nella soluzione esatta: lo smorzamento R/(4·L·f) supera l'intervallo dei numeri double."
                  " (R = 1e+300, L = 1e-300, C = 1e-05, f = 159)"},
        FaultCase{"PhaseBeyondDouble", 10.0, 25.0, 1e-5, 0.1, 1e-306, FaultKind::Overflow,
                  "Overflow nella soluzione esatta: la fase 1/(2·f·√(L·C)) supera l'intervallo dei numeri double (f è"
                  " troppo piccola rispetto a fris). (R = 25, L = 0.1, C = 1e-05, f = 1e-306)"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExactSolution, TransientFaults)
{
    CircuitParameters p = DefaultParameters();
    const ExactSolution exact(p);
    // Periods count from 1, so 0 is refused as an index and not taken for the state of rest.
    ExpectFault([&] { exact.TransientPeriodPeak(0); }, FaultKind::SubscriptOutOfRange,
                "Indice fuori dall'intervallo nella soluzione esatta: il periodo 0 non esiste, i periodi si contano"
                " da 1.");
    p.R = -25.0;
    const ExactSolution growing(p);
    // A negative R feeds the oscillation, which makes the steady state impossible but leaves early
    // periods finite, so these peaks can still be asked for.
    EXPECT_GT(growing.TransientPeriodPeak(3), growing.TransientPeriodPeak(2));
    // The free oscillation grows by about e^0.79 each period and the largest double is near
    // e^709.8, so the range is left after roughly 900 periods, long before the millionth.
    ExpectFault([&] { growing.TransientPeriodPeak(1'000'000); }, FaultKind::Overflow,
                "Overflow nella soluzione esatta, nel periodo 1000000: la corrente dalla quiete supera l'intervallo"
                " dei numeri double. (R = -25, L = 0.1, C = 1e-05, f = 159)");
}

} // namespace
