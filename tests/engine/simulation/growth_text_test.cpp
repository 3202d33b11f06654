/*
 * Sets R, C and L on the default circuit for each row of a table, asks the engine why the free
 * oscillation fails to die out, and compares the texts built on that cause word for word. The
 * cause and the steady-state texts are asked of the circuit alone, while the reason for having no
 * stable step also takes dt. A separate test covers the note on an unstable transient, which needs
 * no circuit.
 */
#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "simulation/growth_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using rlc::CircuitParameters;
using rlc::GrowthCause;
using rlc::testing_support::DefaultParameters;

struct GrowthCase {
    const char* name;
    double R, C, L, dt;
    GrowthCause cause;
    const char* noSteadyState; // the exact solution's reason, empty where it refuses the circuit first
    const char* note;          // the comparison's few words, empty likewise
    const char* noStableStep;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GrowthCase; a failing row is then shown by its name.
void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

class GrowthTexts : public testing::TestWithParam<GrowthCase> {};

TEST_P(GrowthTexts, NameTheCauseInEachPlace)
{
    const GrowthCase& c = GetParam();
    CircuitParameters p = DefaultParameters();
    p.R = c.R;
    p.C = c.C;
    p.L = c.L;
    EXPECT_EQ(rlc::FreeOscillationGrowth(p), c.cause);
    // An empty text means that the row makes no claim about the steady state, so neither function
    // is called. This is also how the row with negative dt skips texts that the NegativeResistance
    // row already checks on the same circuit.
    if (*c.noSteadyState) {
        EXPECT_EQ(rlc::NoSteadyStateReason(p), c.noSteadyState);
        EXPECT_EQ(rlc::NoSteadyStateNote(p), c.note);
    }
    EXPECT_EQ(rlc::NoStableStepReason(p, c.dt), c.noStableStep);
}

// The order of precedence shows in two rows with the same R = -5, C = 1e-5 and L = 0.1: with dt =
// 1e-5 the reason is the negative resistance, with dt = -1e-5 it is the step going backwards,
// though the cause is NegativeResistance in both.
INSTANTIATE_TEST_SUITE_P(
    Causes, GrowthTexts,
    testing::Values(
        GrowthCase{"OppositeSigns", 25, -1e-5, 0.1, 1e-5, GrowthCause::OppositeSigns, "", "",
                   "L e C hanno segni opposti: la tensione del condensatore spinge la corrente nel verso in cui già "
                   "scorre, e ogni passo la amplifica."},
        GrowthCase{"Undamped", 0, 1e-5, 0.1, 1e-5, GrowthCause::Undamped,
                   "con R = 0 nulla smorza l'oscillazione libera, che dura per sempre: la corrente non si assesta mai.",
                   "nessuno stato di regime, perché con R = 0 l'oscillazione libera non si smorza mai",
                   "con R = 0 nulla smorza la corrente: ogni passo amplifica l'oscillazione, per quanto piccolo sia "
                   "dt."},
        GrowthCase{"BackwardsInTimeBeforeTheSigns", -5, 1e-5, 0.1, -1e-5, GrowthCause::NegativeResistance, "", "",
                   "con f negativa il passo dt è negativo: la simulazione procede a ritroso nel tempo, dove lo "
                   "smorzamento di R diventa amplificazione."},
        GrowthCase{"NegativeResistance", -5, 1e-5, 0.1, 1e-5, GrowthCause::NegativeResistance,
                   "con R negativa l'oscillazione libera cresce invece di smorzarsi: la corrente non si assesta mai.",
                   "nessuno stato di regime, perché con R negativa l'oscillazione libera cresce",
                   "con R negativa la resistenza cede energia invece di dissiparla, e ogni passo amplifica la "
                   "corrente."},
        GrowthCase{"NegativeReactances", 25, -1e-5, -0.1, 1e-5, GrowthCause::NegativeReactances,
                   "con L e C negative e R positiva l'oscillazione libera cresce invece di smorzarsi: la corrente "
                   "non si assesta mai.",
                   "nessuno stato di regime, perché con L e C negative l'oscillazione libera cresce",
                   "con L e C negative e R positiva la resistenza cede energia invece di dissiparla, e ogni passo "
                   "amplifica la corrente."}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GrowthTexts, TheTransientNoteGivesTheLeastStableNWhereThereIsOne)
{
    EXPECT_EQ(rlc::UnstableTransientNote(3, 26),
              "La simulazione è instabile con N = 3: ogni passo amplifica la corrente, che cresce da un periodo "
              "all'altro invece di assestarsi; il più piccolo N stabile è 26.");
    // With no stable N to name, the sentence is built differently: the lack of one moves to the
    // front and the closing clause goes.
    EXPECT_EQ(rlc::UnstableTransientNote(100, std::nullopt),
              "La simulazione è instabile con N = 100 e nessun N la rende stabile: ogni passo amplifica la corrente, "
              "che cresce da un periodo all'altro invece di assestarsi.");
}

} // namespace
