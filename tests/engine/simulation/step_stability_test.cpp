/*
 * Tests which time steps make the RLC stepping grow without limit, and that a steady-state run
 * with such a step is refused. A table row becomes CircuitParameters, its f and N give dt, and the
 * verdict and least stable N of the analysis are compared with the row, then cross-checked by
 * iterating the stepping's statements. A second table runs unstable circuits and expects a fault
 * whose message fits the cause. The remaining tests pin the check's place: stable runs keep their
 * bits, other faults and runs without steps come first, and the transient is not refused.
 */
#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "simulation/period_stepper.h"
#include "simulation/step_stability.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

using rlc::CircuitParameters;
using rlc::FaultKind;
using rlc::SampleBuffers;
using rlc::StepStability;
using rlc::testing_support::DefaultParameters;
using rlc::testing_support::ExpectFault;
using rlc::testing_support::MemoryProbeGuard;

struct StabilityCase {
    const char* name;
    double R, C, L, f;
    std::int32_t N;
    bool stable;
    // Smallest N whose step is stable with the other values kept; nullopt when no N is, as with R
    // = 0.
    std::optional<std::int32_t> leastStableN;
    bool iterate; // whether a deviation stepped in double arithmetic shows it within a million steps
};

void PrintTo(const StabilityCase& c, std::ostream* os) { *os << c.name; }

// The defaults with the case's R, C, L, f and N.
template <class Case>
CircuitParameters ParametersOf(const Case& c)
{
    // Fields not set here, NP among them, keep their defaults. A template because both case
    // structs carry these five fields.
    CircuitParameters p = DefaultParameters();
    p.R = c.R;
    p.C = c.C;
    p.L = c.L;
    p.f = c.f;
    p.N = c.N;
    return p;
}

// How much a deviation from equilibrium grows over `steps` steps of the stepping's statements, source at 0.
double Growth(const CircuitParameters& p, double dt, int steps)
{
    // Scales vc to a current, so that i and vc / impedance weigh equally in the norm; the defaults
    // give sqrt(0.1 / 1e-5) = 100. The absolute value keeps the root real when L and C have
    // opposite signs.
    const double impedance = std::sqrt(std::abs(p.L / p.C));
    double i = 1e-3, vc = 0.0, growth = 1.0;
    // Stops early once the deviation has grown a millionfold, well past the 1e3 an unstable case
    // must exceed and before the values can overflow.
    for (int n = 0; n < steps && growth < 1e6; ++n) {
        const double vl = (0.0 - vc) - p.R * i;
        // Both updates read the old i and vc, so this must be computed before i is overwritten.
        // Using the new i here would be another integration scheme with other stability limits.
        const double vcNext = (dt * i) / p.C + vc;
        i = (dt * vl) / p.L + i;
        vc = vcNext;
        growth = std::hypot(i, vc / impedance) / 1e-3;
    }
    return growth;
}

class StepStabilityTable : public testing::TestWithParam<StabilityCase> {};

// Checks the verdict three ways: against the row, at the N just below the least stable one, and by
// iterating a deviation where the row allows it.
TEST_P(StepStabilityTable, DecidedOnThePolynomialsTerms)
{
    const StabilityCase& c = GetParam();
    const CircuitParameters p = ParametersOf(c);
    const double dt = rlc::ComputeTimeStep(p);
    const std::optional<StepStability> s = rlc::AnalyzeStepStability(p, dt);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->stable, c.stable);
    EXPECT_EQ(s->leastStableN, c.leastStableN);
    // Proves the least N is really the least: for the defaults N = 25 must still be unstable. A
    // least N of 1 has nothing below it, since N = 0 gives no time step.
    if (c.leastStableN && *c.leastStableN > 1) {
        CircuitParameters below = p;
        below.N = *c.leastStableN - 1;
        EXPECT_FALSE(rlc::AnalyzeStepStability(below, rlc::ComputeTimeStep(below))->stable);
    }
    if (c.iterate) {
        // The bounds lie far apart, 10 and 1e3, so a deviation that swings a little before it
        // decays still counts as stable.
        const double growth = Growth(p, dt, 1'000'000);
        if (c.stable)
            EXPECT_LT(growth, 10.0);
        else
            EXPECT_GT(growth, 1e3);
    }
}

// With the defaults the limit is dt < R × C = 2.5E-04 s: N = 25 gives 1 / (159 × 25) = 2.516E-04,
// unstable, and N = 26 gives 2.419E-04, stable. With R = 2000 the circuit is overdamped and the
// limit falls to 1.0025E-04, which N = 63 just meets with 9.983E-05. Flipping the signs of R, L
// and C together leaves R / L and L × C unchanged, hence the same 26.
INSTANTIATE_TEST_SUITE_P(
    Circuits, StepStabilityTable,
    testing::Values(StabilityCase{"DefaultsN20", 25.0, 1e-5, 0.1, 159.0, 20, false, 26, true},
                    StabilityCase{"DefaultsN25", 25.0, 1e-5, 0.1, 159.0, 25, false, 26, true},
                    StabilityCase{"DefaultsN26", 25.0, 1e-5, 0.1, 159.0, 26, true, 26, true},
                    StabilityCase{"Defaults", 25.0, 1e-5, 0.1, 159.0, 1000, true, 26, true},
                    StabilityCase{"OverdampedN3", 2000.0, 1e-5, 0.1, 159.0, 3, false, 63, true},
                    StabilityCase{"OverdampedN63", 2000.0, 1e-5, 0.1, 159.0, 63, true, 63, true},
                    StabilityCase{"HugeCRoundsAnEigenvalueToOne", 25.0, 1e308, 0.1, 159.0, 20, true, 1, false},
                    StabilityCase{"ZeroR", 0.0, 1e-5, 0.1, 159.0, 1000, false, std::nullopt, true},
                    StabilityCase{"NegativeR", -25.0, 1e-5, 0.1, 159.0, 1000, false, std::nullopt, true},
                    StabilityCase{"NegativeL", 25.0, 1e-5, -0.1, 159.0, 1000, false, std::nullopt, true},
                    StabilityCase{"NegativeC", 25.0, -1e-5, 0.1, 159.0, 1000, false, std::nullopt, true},
                    StabilityCase{"NegativeLAndC", 25.0, -1e-5, -0.1, 159.0, 1000, false, std::nullopt, true},
                    StabilityCase{"AllNegativeIsTheSameCircuit", -25.0, -1e-5, -0.1, 159.0, 20, false, 26, true},
                    StabilityCase{"NegativeF", 25.0, 1e-5, 0.1, -159.0, 1000, false, std::nullopt, true},
                    StabilityCase{"TinyRCBeyondEveryN", 1e-12, 1e-5, 0.1, 159.0, 1000, false, std::nullopt, false}),
    [](const auto& row) { return std::string(row.param.name); });

// The step divides by both L and C, so with either at zero there is no verdict at all, which
// differs from an unstable one.
TEST(StepStability, NoMapWithoutLOrC)
{
    CircuitParameters p = DefaultParameters();
    p.C = 0.0;
    EXPECT_EQ(rlc::AnalyzeStepStability(p, 1e-6), std::nullopt);
    p = DefaultParameters();
    p.L = 0.0;
    EXPECT_EQ(rlc::AnalyzeStepStability(p, 1e-6), std::nullopt);
}

struct MessageCase {
    const char* name;
    double R, C, L, f;
    std::int32_t N;
    const char* message;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class UnstableRun : public testing::TestWithParam<MessageCase> {};

// The buffers come out sized for N but with the series current still zero, so the refusal falls
// after the allocation and before any sample is written.
TEST_P(UnstableRun, IsRefusedBeforeItsFirstStep)
{
    const MessageCase& c = GetParam();
    const CircuitParameters p = ParametersOf(c);
    SampleBuffers b;
    ExpectFault([&] { rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b); }, FaultKind::Unstable, c.message);
    EXPECT_EQ(b.size(), static_cast<std::size_t>(p.N) + 2);
    for (std::size_t j = 0; j < b.size(); ++j)
        EXPECT_EQ(b.iserie()[j], 0.0) << j;
}

// One row per cause, since the message explains why the step fails: dt over the underdamped or the
// overdamped limit, a sign or zero that no N can mend, or a limit out of reach even for the
// largest N.
INSTANTIATE_TEST_SUITE_P(
    Messages, UnstableRun,
    testing::Values(
        MessageCase{"DefaultsN20", 25.0, 1e-5, 0.1, 159.0, 20,
                    "Simulazione instabile con N = 20: il passo dt = 3.1447E-04 s supera R × C = 2.5000E-04 s: ogni"
                    " passo amplifica la corrente invece di smorzarla e la simulazione cresce senza limite, qualunque"
                    " sia NP; usare N ≥ 26."},
        MessageCase{"OverdampedN3", 2000.0, 1e-5, 0.1, 159.0, 3,
                    "Simulazione instabile con N = 3: il passo dt = 2.0964E-03 s supera R × C − √((R × C)² − 4 × L × C)"
                    " = 1.0025E-04 s, il limite di un circuito sovrasmorzato: ogni passo amplifica la corrente invece"
                    " di smorzarla e la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 63."},
        MessageCase{"ZeroR", 0.0, 1e-5, 0.1, 159.0, 1000,
                    "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R = 0 nulla"
                    " smorza la corrente: ogni passo amplifica l'oscillazione, per quanto piccolo sia dt."},
        MessageCase{"NegativeR", -20.0, 1e-5, 0.1, 159.0, 1000,
                    "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R negativa"
                    " la resistenza cede energia invece di dissiparla, e ogni passo amplifica la corrente."},
        MessageCase{"NegativeL", 25.0, 1e-5, -0.1, 159.0, 1000,
                    "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché L e C hanno"
                    " segni opposti: la tensione del condensatore spinge la corrente nel verso in cui già scorre, e"
                    " ogni passo la amplifica."},
        MessageCase{"NegativeLAndC", 25.0, -1e-5, -0.1, 159.0, 1000,
                    "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con L e C"
                    " negative e R positiva la resistenza cede energia invece di dissiparla, e ogni passo amplifica"
                    " la corrente."},
        MessageCase{"NegativeF", 25.0, 1e-5, 0.1, -159.0, 1000,
                    "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con f negativa"
                    " il passo dt è negativo: la simulazione procede a ritroso nel tempo, dove lo smorzamento di R"
                    " diventa amplificazione."},
        MessageCase{"TinyRCBeyondEveryN", 1e-12, 1e-5, 0.1, 159.0, 1000,
                    "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C = 1.0000E-17 s, e"
                    " nemmeno N = 2147483647, il più grande, rende stabile la simulazione."}),
    [](const auto& row) { return std::string(row.param.name); });

// The run the stepper would make without the check: the statements period after period, then the peak.
double UncheckedSteadyState(const CircuitParameters& p, double dt, SampleBuffers& b)
{
    b.Reallocate(p.N);
    // Counted in 64 bits, so that 100 × NP cannot overflow here.
    for (std::int64_t k = 1; k <= std::int64_t{100} * p.NP; ++k)
        rlc::SimulatePeriod(p, dt, b, k);
    return rlc::FindPeakCurrent(b, p.N);
}

TEST(UnstableRun, AStableStepChangesNothingBitForBit)
{
    // Two stable circuits at the edge: the defaults at their least stable N, and a C so large that
    // an eigenvalue rounds to one, which must not be taken for unstable.
    for (double C : {1e-5, 1e308}) {
        CircuitParameters p = DefaultParameters();
        p.C = C;
        p.N = C == 1e-5 ? 26 : 20;
        const double dt = rlc::ComputeTimeStep(p);
        SampleBuffers checked, unchecked;
        const double peak = rlc::RunSteadyState(p, dt, checked);
        EXPECT_TRUE(std::isfinite(peak));
        // Comparing bit patterns also tells 0.0 from -0.0, which == would not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(peak), std::bit_cast<std::uint64_t>(UncheckedSteadyState(p, dt, unchecked)));
        EXPECT_TRUE(checked == unchecked);
    }
}

TEST(UnstableRun, EarlierFaultsAndRunsWithoutStepsKeepTheirOwn)
{
    CircuitParameters p = DefaultParameters();
    // N = 3 is unstable with the defaults, whose least stable N is 26, so a stability check made
    // too early would show up below as the wrong result.
    p.N = 3;
    SampleBuffers b;
    const double dt = rlc::ComputeTimeStep(p);
    p.NP = 0;
    EXPECT_EQ(rlc::RunSteadyState(p, dt, b), 0.0);
    // 100 × 21474837 = 2147483700, just over the 32-bit maximum of 2147483647.
    p.NP = 21474837;
    ExpectFault([&] { rlc::RunSteadyState(p, dt, b); }, FaultKind::Overflow,
                "Overflow nel calcolo del numero di periodi 100 × NP");
    p.NP = 10;
    // Without C there is no stability verdict, so the run goes on to its first division by C and
    // reports that instead.
    p.C = 0.0;
    ExpectFault([&] { rlc::RunSteadyState(p, dt, b); }, FaultKind::InvalidOperation,
                "Operazione non valida nel periodo 1, campione 1, nel calcolo di vC[2]");
    p = DefaultParameters();
    p.N = 20;
    // Both values are below 26 as well, yet the run returns a peak of 0.0 instead of a fault.
    for (std::int32_t N : {1, 2}) {
        p.N = N;
        EXPECT_EQ(rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b), 0.0) << N;
    }
    p.N = 2'000'000; // unstable too with R = 0, but the buffers are refused first
    p.R = 0.0;
    // A single column of N + 2 doubles takes 16,000,016 bytes, so the four columns exceed these
    // 33,554,432.
    const MemoryProbeGuard free(std::uint64_t{32} << 20);
    ExpectFault([&] { rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), b); }, FaultKind::OutOfMemory,
                "Memoria insufficiente");
}

// The same N = 20 that a steady-state run refuses is accepted here, so the check must not move
// into code both runs share.
TEST(UnstableRun, TheTransientStillRuns)
{
    CircuitParameters p = DefaultParameters();
    p.N = 20;
    SampleBuffers b;
    EXPECT_TRUE(rlc::RunTransient(p, rlc::ComputeTimeStep(p), b, {}).has_value());
}

} // namespace
