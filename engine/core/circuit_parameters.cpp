/*
 * Turns the typed texts into numbers and derives the time step and resonance figures from them,
 * raising a Fault where a result would be inf or NaN. Reading runs from ReadCircuitParameters
 * through one reader per field down to ParseNumber, and counts are then rounded to 32 bits.
 * Wrappers catch a Fault on its way out and rethrow it tagged with the field at the root of it.
 * Reading accepts a zero f, N or R; it is refused only when a figure divides by it.
 */
#include "core/circuit_parameters.h"

#include "core/checked_math.h"
#include "core/fault.h"
#include "core/number_text.h"

#include <cmath>
#include <string>

namespace rlc {

namespace {

std::int32_t ReadInteger(std::string_view text, std::string_view field)
{
    const double value = ParseNumber(text, field);
    // The range is tested after rounding: 2147483647.4 still passes, while 2147483648 comes back
    // empty and becomes an Overflow.
    if (auto r = detail::TryRoundToLong(value))
        return *r;
    throw Fault(FaultKind::Overflow, "nel campo " + std::string(field) + ": " + detail::QuotedText(text) +
                                         " non è un intero a 32 bit (da -2147483648 a 2147483647).");
}

// The field's name as the table gives it; every text of ParameterTexts is in the table, as its tests show.
std::string_view NameOf(std::string ParameterTexts::*text) noexcept
{
    for (const ParameterField& field : kParameterFields)
        if (field.text == text)
            return field.name;
    return {};
}

// Runs `compute`, whose faults are all about the field `field`.
template <class Compute>
auto AboutField(std::string_view field, const Compute& compute)
{
    try {
        return compute();
    } catch (const Fault& fault) {
        // Kind and message stay as they were, and a field name set further in is replaced by this
        // one.
        throw fault.AboutField(field);
    }
}

// One member pointer selects both the text and, through the table, the name its faults carry, so
// the two cannot disagree.
template <std::string ParameterTexts::*text>
double ReadReal(const ParameterTexts& texts)
{
    return AboutField(NameOf(text), [&texts] { return ParseNumber(texts.*text, NameOf(text)); });
}

template <std::string ParameterTexts::*text>
std::int32_t ReadCount(const ParameterTexts& texts)
{
    return AboutField(NameOf(text), [&texts] { return ReadInteger(texts.*text, NameOf(text)); });
}

// Runs `compute` and, when `zero` holds, tells its fault to be about the field `field`, which is 0.
template <class Compute>
double AboutZeroField(bool zero, std::string_view field, const Compute& compute)
{
    // Only a zero operand puts the blame on one field; an overflow from nonzero operands leaves
    // field() empty.
    return zero ? AboutField(field, compute) : compute();
}

} // namespace

// These put fris at about 159.15 Hz, next to the f given here, and Qris at about 4.
ParameterTexts DefaultTexts()
{
    return {.E = "10", .R = "25", .C = "1e-5", .L = "0.1", .f = "159", .N = "1000", .NP = "10"};
}

std::int32_t ParseCount(std::string_view text, std::string_view field, std::int32_t least)
{
    return AboutField(field, [&] {
        const std::int32_t count = ReadInteger(text, field);
        // The test sees the rounded count: with a least of 1, "0.5" rounds to 0 and is refused,
        // while "0.6" passes as 1.
        if (count < least)
            throw Fault(FaultKind::InvalidArgument, "nel campo " + std::string(field) + ": " +
                                                        detail::QuotedText(text) + " dà " + std::to_string(count) +
                                                        ", ne servono almeno " + std::to_string(least) + ".");
        return count;
    });
}

CircuitParameters ReadCircuitParameters(const ParameterTexts& texts)
{
    // Designated initialisers are evaluated in order, so the fields are read, and fault, in this order.
    return {
        .E = ReadReal<&ParameterTexts::E>(texts),
        .R = ReadReal<&ParameterTexts::R>(texts),
        .C = ReadReal<&ParameterTexts::C>(texts),
        .L = ReadReal<&ParameterTexts::L>(texts),
        .f = ReadReal<&ParameterTexts::f>(texts),
        .N = ReadCount<&ParameterTexts::N>(texts),
        .NP = ReadCount<&ParameterTexts::NP>(texts),
    };
}

double ComputeTimeStep(const CircuitParameters& p)
{
    // Builds the message only if a division fails, since the checked helpers call it just before
    // throwing.
    const auto where = [&p](std::string_view hint) {
        return [&p, hint] {
            return std::string("nel calcolo di dt = (1/f)/N.") + std::string(hint) +
                   " (f = " + detail::ShortText(p.f) + ", N = " + std::to_string(p.N) + ")";
        };
    };
    // Dividing in two steps lets each zero blame its own field, f first. With f = 159 and N = 1000
    // the period is about 6.29e-3 s and dt about 6.29e-6 s.
    const double period = AboutZeroField(p.f == 0.0, NameOf(&ParameterTexts::f), [&] {
        return detail::Quotient(1.0, p.f, where(p.f == 0.0 ? " Il campo f vale 0." : ""));
    });
    return AboutZeroField(p.N == 0, NameOf(&ParameterTexts::N), [&] {
        return detail::Quotient(period, static_cast<double>(p.N), where(p.N == 0 ? " Il campo N vale 0." : ""));
    });
}

ResonanceFigures ComputeResonance(const CircuitParameters& p)
{
    const std::string values = " (L = " + detail::ShortText(p.L) + ", C = " + detail::ShortText(p.C) + ")";
    const double lc = detail::Finite(p.L * p.C, [&] {
        return "nel calcolo di fris: il prodotto L × C supera l'intervallo dei numeri double." + values;
    });
    // Must come before the square root, which would give NaN. L and C both negative pass, as their
    // product is positive.
    if (lc < 0.0)
        throw Fault(FaultKind::InvalidArgument,
                    "nel calcolo di fris = 1/(2π·√(L·C)): la radice quadrata di L × C non esiste, perché L × C è negativo." +
                        values);
    const double denominator = std::sqrt(lc) * kTwoPi;
    ResonanceFigures r;
    // A product too small for a double underflows to 0 and ends here too, as a DivisionByZero.
    r.fris = detail::Quotient(1.0, denominator, [&] {
        return "nel calcolo di fris = 1/(2π·√(L·C)): L × C vale 0." + values;
    });
    // Holds r by reference and quotes r.fris, so it may be called only once fris is set.
    const auto qWhere = [&] {
        return "nel calcolo di Qris = 2π·fris·L/R." + std::string(p.R == 0.0 ? " Il campo R vale 0." : "") +
               " (fris = " + detail::ShortText(r.fris) + ", L = " + detail::ShortText(p.L) +
               ", R = " + detail::ShortText(p.R) + ")";
    };
    const double q = detail::Finite(detail::Finite(r.fris * kTwoPi, qWhere) * p.L, qWhere);
    r.Qris = AboutZeroField(p.R == 0.0, NameOf(&ParameterTexts::R), [&] { return detail::Quotient(q, p.R, qWhere); });
    return r;
}

} // namespace rlc
