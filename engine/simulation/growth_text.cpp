/*
 * Sorts a circuit whose current does not settle by cause, from the signs of R, L and C, and words
 * that cause for messages. The classification does not check that the free oscillation fails to
 * die out, so its answer means something only where that is already known. UnstableTransientNote
 * stands apart and works from step counts alone.
 */
#include "simulation/growth_text.h"

namespace rlc {

GrowthCause FreeOscillationGrowth(const CircuitParameters& p) noexcept
{
    if ((p.L > 0.0) != (p.C > 0.0))
        return GrowthCause::OppositeSigns;
    if (p.R == 0.0)
        return GrowthCause::Undamped;
    // The sign of R is not tested: R = 10 with L and C positive, a damped circuit, also ends here.
    if (p.L > 0.0)
        return GrowthCause::NegativeResistance;
    return GrowthCause::NegativeReactances;
}

std::string NoSteadyStateReason(const CircuitParameters& p)
{
    switch (FreeOscillationGrowth(p)) {
    case GrowthCause::Undamped:
        return "con R = 0 nulla smorza l'oscillazione libera, che dura per sempre: la corrente non si assesta mai.";
    case GrowthCause::NegativeResistance:
        return "con R negativa l'oscillazione libera cresce invece di smorzarsi: la corrente non si assesta mai.";
    case GrowthCause::OppositeSigns: // the exact solution refuses such a circuit before it asks
    case GrowthCause::NegativeReactances: break;
    }
    // RequireSteadyState gets here with, say, R = 5 and L = C = -1: the constructor flips the
    // signs, m_model.a comes out negative and hasSteadyState() is false.
    return "con L e C negative e R positiva l'oscillazione libera cresce invece di smorzarsi: la corrente non si"
           " assesta mai.";
}

// Unlike NoSteadyStateReason, the text has no final full stop, so it can sit inside a longer
// sentence.
std::string NoSteadyStateNote(const CircuitParameters& p)
{
    switch (FreeOscillationGrowth(p)) {
    case GrowthCause::Undamped: return "nessuno stato di regime, perché con R = 0 l'oscillazione libera non si smorza mai";
    case GrowthCause::NegativeResistance: return "nessuno stato di regime, perché con R negativa l'oscillazione libera cresce";
    case GrowthCause::OppositeSigns: // the exact solution refuses such a circuit before it asks
    case GrowthCause::NegativeReactances: break;
    }
    return "nessuno stato di regime, perché con L e C negative l'oscillazione libera cresce";
}

std::string NoStableStepReason(const CircuitParameters& p, double dt)
{
    const GrowthCause cause = FreeOscillationGrowth(p);
    if (cause == GrowthCause::OppositeSigns)
        return "L e C hanno segni opposti: la tensione del condensatore spinge la corrente nel verso in cui già scorre,"
               " e ogni passo la amplifica.";
    if (cause == GrowthCause::Undamped)
        return "con R = 0 nulla smorza la corrente: ogni passo amplifica l'oscillazione, per quanto piccolo sia dt.";
    // Backwards in time the damping of R becomes growth, whatever the signs.
    if (dt < 0.0)
        return "con f negativa il passo dt è negativo: la simulazione procede a ritroso nel tempo, dove lo smorzamento"
               " di R diventa amplificazione.";
    // Has to follow the dt test: with R, L and C positive and dt < 0 the cause is
    // NegativeResistance too, and this text would blame a negative R that is not there.
    if (cause == GrowthCause::NegativeResistance)
        return "con R negativa la resistenza cede energia invece di dissiparla, e ogni passo amplifica la corrente.";
    return "con L e C negative e R positiva la resistenza cede energia invece di dissiparla, e ogni passo amplifica la"
           " corrente.";
}

std::string UnstableTransientNote(std::int32_t N, std::optional<std::int32_t> leastStableN)
{
    const std::string grows = "ogni passo amplifica la corrente, che cresce da un periodo all'altro invece di assestarsi";
    // An empty leastStableN is reported as no N being stable, so it must not stand for a value
    // merely unknown.
    if (!leastStableN)
        return "La simulazione è instabile con N = " + std::to_string(N) + " e nessun N la rende stabile: " + grows + ".";
    return "La simulazione è instabile con N = " + std::to_string(N) + ": " + grows + "; il più piccolo N stabile è " +
           std::to_string(*leastStableN) + ".";
}

} // namespace rlc
