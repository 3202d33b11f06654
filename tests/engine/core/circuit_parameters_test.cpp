/*
 * Checks the way from the texts of the input fields to circuit parameters and the quantities
 * derived from them. ReadCircuitParameters and ParseCount turn text into numbers, with counts
 * rounded and range-checked, and ComputeTimeStep and ComputeResonance work on the result. The
 * failure tests look at the kind of fault and its Italian message through ExpectFault, then run
 * the same action again through FieldOfFault to see which field is blamed. Most start from the
 * default texts or parameters and spoil one value, so the fault can be traced to it.
 */
#include "core/circuit_parameters.h"
#include "engine_test_support.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

using rlc::CircuitParameters;
using rlc::FaultKind;
using rlc::ParameterTexts;
using rlc::DefaultTexts;
using rlc::testing_support::ExpectFault;

// The field the fault of `action` is about, so that the window can put the focus there.
std::string FieldOfFault(const std::function<void()>& action)
{
    // Only rlc::Fault is caught. Another exception type passes through and fails the test.
    try {
        action();
    } catch (const rlc::Fault& fault) {
        return fault.field();
    }
    // This differs from an empty string, which stands for a fault that blames no single field.
    return "(no fault)";
}

TEST(ReadCircuitParameters, ReadsTheDefaultTexts)
{
    const CircuitParameters p = rlc::ReadCircuitParameters(DefaultTexts());
    // Exact comparison is meant: a decimal text has to give the same double as the literal written
    // here.
    EXPECT_EQ(p.E, 10.0);
    EXPECT_EQ(p.R, 25.0);
    EXPECT_EQ(p.C, 1e-5);
    EXPECT_EQ(p.L, 0.1);
    EXPECT_EQ(p.f, 159.0);
    EXPECT_EQ(p.N, 1000);
    EXPECT_EQ(p.NP, 10);
}

TEST(ReadCircuitParameters, RoundsNAndNPHalvesToEven)
{
    ParameterTexts texts = DefaultTexts();
    // Counts may be written with a fraction. Rounding halves up would give 11 for this text, while
    // 11.5 gives 12 under either rule, so both are needed to tell the rules apart.
    texts.N = "10.5";
    texts.NP = "11.5";
    const CircuitParameters p = rlc::ReadCircuitParameters(texts);
    EXPECT_EQ(p.N, 10);
    EXPECT_EQ(p.NP, 12);
}

// One bad text for one field. The member pointer picks which of the texts to overwrite, and the
// others keep their valid defaults.
struct FieldFaultCase {
    // Serves as the test's suffix and as the field name the fault must report, so it has to match
    // the engine's spelling.
    const char* name;
    std::string ParameterTexts::*field;
    const char* text;
    FaultKind kind;
    const char* prefix;
    const char* part;
};

// Without this, GoogleTest would print the raw bytes of the struct, pointers included.
void PrintTo(const FieldFaultCase& c, std::ostream* os) { *os << c.name; }

class FieldFaults : public testing::TestWithParam<FieldFaultCase> {};

TEST_P(FieldFaults, NameTheFieldAndItsText)
{
    const FieldFaultCase& c = GetParam();
    ParameterTexts texts = DefaultTexts();
    texts.*c.field = c.text;
    // The action runs twice because each helper deals with the exception itself: one looks at kind
    // and message, the other at the field.
    ExpectFault([&texts] { rlc::ReadCircuitParameters(texts); }, c.kind, c.prefix, c.part);
    EXPECT_EQ(FieldOfFault([&texts] { rlc::ReadCircuitParameters(texts); }), c.name);
}

// 1e999 is past the range of a double, while 3e9 is a fine double but past 2147483647, the largest
// 32-bit integer. The text 2147483647.5 is refused because its half goes to the even 2147483648,
// one too many.
INSTANTIATE_TEST_SUITE_P(
    EveryField, FieldFaults,
    testing::Values(FieldFaultCase{"E", &ParameterTexts::E, "dieci", FaultKind::InvalidNumber,
                                   "Numero non valido nel campo E: \"dieci\"", ""},
                    FieldFaultCase{"R", &ParameterTexts::R, "", FaultKind::InvalidNumber,
                                   "Numero non valido nel campo R: il testo è vuoto.", ""},
                    FieldFaultCase{"C", &ParameterTexts::C, "10uF", FaultKind::InvalidNumber,
                                   "Numero non valido nel campo C: \"10uF\"", ""},
                    FieldFaultCase{"L", &ParameterTexts::L, "0,1", FaultKind::InvalidNumber,
                                   "Numero non valido nel campo L: \"0,1\"", "usare il punto"},
                    FieldFaultCase{"f", &ParameterTexts::f, "1e999", FaultKind::Overflow,
                                   "Overflow nel campo f: \"1e999\"", ""},
                    FieldFaultCase{"N", &ParameterTexts::N, "3e9", FaultKind::Overflow, "Overflow nel campo N: \"3e9\"",
                                   "32 bit"},
                    FieldFaultCase{"NP", &ParameterTexts::NP, "2147483647.5", FaultKind::Overflow,
                                   "Overflow nel campo NP", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// One rule for every count: the fields' number syntax, rounded as N is, then the least count.
struct CountCase {
    const char* name;
    const char* text;
    std::int32_t count; // what it reads as, where it is taken
    FaultKind kind;     // its fault, where it is refused
    // An empty message marks a text that is accepted; the kind is then not looked at.
    const char* message;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class Counts : public testing::TestWithParam<CountCase> {};

TEST_P(Counts, ReadAsNIsThenCheckedAgainstTheLeast)
{
    const CountCase& c = GetParam();
    if (*c.message == '\0') {
        // Every case uses 2 as the least count and "punti" as the field name, which the expected
        // messages repeat.
        EXPECT_EQ(rlc::ParseCount(c.text, "punti", 2), c.count);
        return;
    }
    ExpectFault([&] { rlc::ParseCount(c.text, "punti", 2); }, c.kind, c.message);
    EXPECT_EQ(FieldOfFault([&] { rlc::ParseCount(c.text, "punti", 2); }), "punti");
}

// Rounding comes before the check against the least: 1.5 becomes 2 and passes, while 0.5 becomes 0
// and is refused. 4294967298 is 2^32 + 2, so cutting it to 32 bits would give 2, an acceptable
// count; the range must be checked before narrowing.
INSTANTIATE_TEST_SUITE_P(
    Texts, Counts,
    testing::Values(
        CountCase{"Plain", "200", 200, {}, ""}, CountCase{"Exponent", "1e3", 1000, {}, ""},
        CountCase{"Prefix", "1k", 1000, {}, ""}, CountCase{"ResistorCode", "2k5", 2500, {}, ""},
        CountCase{"HalfDownToEven", "2.5", 2, {}, ""}, CountCase{"HalfUpToEven", "3.5", 4, {}, ""},
        CountCase{"Blanks", " 7\t", 7, {}, ""}, CountCase{"Largest", "2147483647", 2147483647, {}, ""},
        CountCase{"RoundsBelowTheLeast", "0.5", 0, FaultKind::InvalidArgument,
                  "Argomento non valido nel campo punti: \"0.5\" dà 0, ne servono almeno 2."},
        CountCase{"HalfToTheLeast", "1.5", 2, {}, ""},
        CountCase{"BelowTheLeast", "1", 0, FaultKind::InvalidArgument,
                  "Argomento non valido nel campo punti: \"1\" dà 1, ne servono almeno 2."},
        CountCase{"Negative", "-4", 0, FaultKind::InvalidArgument,
                  "Argomento non valido nel campo punti: \"-4\" dà -4, ne servono almeno 2."},
        CountCase{"PastThirtyTwoBits", "4294967298", 0, FaultKind::Overflow,
                  "Overflow nel campo punti: \"4294967298\" non è un intero a 32 bit"},
        CountCase{"JustPastThirtyTwoBits", "2147483648", 0, FaultKind::Overflow,
                  "Overflow nel campo punti: \"2147483648\" non è un intero a 32 bit"},
        CountCase{"Huge", "1e300", 0, FaultKind::Overflow, "Overflow nel campo punti: \"1e300\" non è un intero"},
        CountCase{"NotANumber", "dieci", 0, FaultKind::InvalidNumber,
                  "Numero non valido nel campo punti: \"dieci\" non è un numero."},
        CountCase{"Empty", "", 0, FaultKind::InvalidNumber, "Numero non valido nel campo punti: il testo è vuoto."}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ReadCircuitParameters, IntegerFaultQuotesAShortPrefix)
{
    ParameterTexts texts = DefaultTexts();
    // The text has 61 characters. The message keeps the first 40, the 1 and 39 zeros, and marks
    // the cut with an ellipsis.
    texts.N = "1" + std::string(60, '0');
    ExpectFault([&] { rlc::ReadCircuitParameters(texts); }, FaultKind::Overflow,
                "Overflow nel campo N: \"1" + std::string(39, '0') + "…\" non è un intero a 32 bit");
}

TEST(ReadCircuitParameters, ReadsTheFieldsInOrder)
{
    ParameterTexts texts = DefaultTexts();
    // Both texts are bad and N is spoiled first, but f must be reported: the order of reading
    // decides, not the order of assignment.
    texts.N = "x";
    texts.f = "y";
    ExpectFault([&] { rlc::ReadCircuitParameters(texts); }, FaultKind::InvalidNumber, "Numero non valido nel campo f");
}

TEST(ComputeTimeStep, IsOneOverFOverN)
{
    const CircuitParameters p = rlc::ReadCircuitParameters(DefaultTexts());
    // The grouping matters because the comparison is exact: 1 / (159 * 1000) rounds differently
    // and could miss by the last bit.
    EXPECT_EQ(rlc::ComputeTimeStep(p), (1.0 / 159.0) / 1000.0);
}

TEST(ComputeTimeStep, Faults)
{
    CircuitParameters p = rlc::ReadCircuitParameters(DefaultTexts());
    p.f = 0.0;
    ExpectFault([&] { rlc::ComputeTimeStep(p); }, FaultKind::DivisionByZero,
                "Divisione per zero nel calcolo di dt = (1/f)/N.", "Il campo f vale 0.");
    EXPECT_EQ(FieldOfFault([&] { rlc::ComputeTimeStep(p); }), "f");
    // f gets a good value back before N is spoiled, so the second fault can come from N alone.
    p.f = 159.0;
    p.N = 0;
    ExpectFault([&] { rlc::ComputeTimeStep(p); }, FaultKind::DivisionByZero,
                "Divisione per zero nel calcolo di dt = (1/f)/N.", "Il campo N vale 0.");
    EXPECT_EQ(FieldOfFault([&] { rlc::ComputeTimeStep(p); }), "N");
    p.N = 1000;
    // Not zero, so no division by zero, but its reciprocal is 1e310, beyond the largest double of
    // about 1.8e308.
    p.f = 1e-310;
    ExpectFault([&] { rlc::ComputeTimeStep(p); }, FaultKind::Overflow, "Overflow nel calcolo di dt = (1/f)/N.");
    EXPECT_EQ(FieldOfFault([&] { rlc::ComputeTimeStep(p); }), ""); // f is tiny, not wrong: no one field is at fault
}

TEST(ComputeResonance, DefaultsDriveTheCircuitAtResonance)
{
    const CircuitParameters p = rlc::ReadCircuitParameters(DefaultTexts());
    const rlc::ResonanceFigures r = rlc::ComputeResonance(p);
    // Exact equality ties the engine to this order of operations and to this 15-digit value of 2π.
    // A fuller constant could change the last bits.
    EXPECT_EQ(r.fris, 1.0 / (std::sqrt(0.1 * 1e-5) * 6.28318530717958));
    EXPECT_EQ(r.Qris, r.fris * 6.28318530717958 * 0.1 / 25.0);
    // L * C is 1e-6 and its root 1e-3, so the resonance is 1000 / 2π, about 159.155 Hz. Qris is
    // then 100 ohm over 25 ohm, which is 4.
    EXPECT_NEAR(r.fris, 1000.0 / 6.28318530717958, 1e-9);
    EXPECT_EQ(rlc::FormatNumber(r.fris, rlc::NumberFormat::Scientific4), "1.5915E+02");
    EXPECT_EQ(rlc::FormatNumber(r.Qris, rlc::NumberFormat::Scientific2), "4.00E+00");
}

TEST(ComputeResonance, NegativeValuesWithPositiveProductPass)
{
    // No sign is checked by itself. L * C is still 1e-6, and in Qris the minus of L cancels that
    // of R, so the figures match those of the positive values.
    const CircuitParameters p{-10.0, -25.0, -1e-5, -0.1, 159.0, 1000, 10};
    const rlc::ResonanceFigures r = rlc::ComputeResonance(p);
    EXPECT_GT(r.fris, 0.0);
    EXPECT_GT(r.Qris, 0.0);
}

// One set of R, C and L that has no resonance figures. The other parameters are held at the values
// given in the test.
struct ResonanceFaultCase {
    const char* name;
    double R, C, L;
    FaultKind kind;
    const char* prefix;
    const char* field = ""; // the field the message names as 0
};

void PrintTo(const ResonanceFaultCase& c, std::ostream* os) { *os << c.name; }

class ComputeResonanceFaults : public testing::TestWithParam<ResonanceFaultCase> {};

TEST_P(ComputeResonanceFaults, NameTheQuantity)
{
    const auto& c = GetParam();
    const CircuitParameters p{10.0, c.R, c.C, c.L, 159.0, 1000, 10};
    ExpectFault([&] { rlc::ComputeResonance(p); }, c.kind, c.prefix);
    EXPECT_EQ(FieldOfFault([&] { rlc::ComputeResonance(p); }), c.field);
}

// The product L * C is what gets judged: 1e200 squared overflows, and 1e-200 squared underflows to
// 0 though neither factor is zero. Such faults blame no field, unlike R = 0. In the last row L * C
// is 1, so fris is fine, but Qris would be 1e10 / 1e-308 = 1e318.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ComputeResonanceFaults,
    testing::Values(
        ResonanceFaultCase{"ProductBeyondDouble", 25, 1e200, 1e200, FaultKind::Overflow, "Overflow nel calcolo di fris"},
        ResonanceFaultCase{"NegativeProduct", 25, 1e-5, -0.1, FaultKind::InvalidArgument,
                           "Argomento non valido nel calcolo di fris"},
        ResonanceFaultCase{"ZeroCapacitance", 25, 0, 0.1, FaultKind::DivisionByZero,
                           "Divisione per zero nel calcolo di fris"},
        ResonanceFaultCase{"ProductUnderflows", 25, 1e-200, 1e-200, FaultKind::DivisionByZero,
                           "Divisione per zero nel calcolo di fris"},
        ResonanceFaultCase{"ZeroResistance", 0, 1e-5, 0.1, FaultKind::DivisionByZero,
                           "Divisione per zero nel calcolo di Qris = 2π·fris·L/R. Il campo R vale 0.", "R"},
        ResonanceFaultCase{"QrisBeyondDouble", 1e-308, 1e-10, 1e10, FaultKind::Overflow,
                           "Overflow nel calcolo di Qris"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
