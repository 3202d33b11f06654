// Arbitrary bytes as the text of one field and as the seven fields of the main window.

#include "buffer_checks.h"
#include "core/circuit_parameters.h"
#include "core/fault.h"
#include "fuzz_checks.h"
#include "core/number_text.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

using rlc::fuzzing::Require;
using rlc::testing_support::SameBits;

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no sequence cut short.
bool IsUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        std::size_t length = 1;
        std::uint32_t value = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07u;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0Fu;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            return false;
        }
        if (i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            value = (value << 6) | (next & 0x3Fu);
        }
        constexpr std::array<std::uint32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Forty quoted characters of at most four bytes each and the longest explanation fit well within this.
constexpr std::size_t kLongestMessage = 400;

void CheckFault(const rlc::Fault& fault)
{
    rlc::fuzzing::CheckFault(fault);
    const std::string_view message = fault.what();
    // Whatever the bytes typed, the user reads well-formed text of a size a message box can show.
    Require(IsUtf8(message));
    Require(message.size() <= kLongestMessage);
}

struct Outcome {
    std::optional<double> value;
    rlc::FaultKind kind = rlc::FaultKind::InvalidNumber;
    std::string message;
};

Outcome Parse(std::string_view text, std::string_view field)
{
    try {
        const double value = rlc::ParseNumber(text, field);
        Require(std::isfinite(value));
        return {value, rlc::FaultKind::InvalidNumber, {}};
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
        // A text is refused for what it says, never for an arithmetic reason.
        Require(fault.kind() == rlc::FaultKind::InvalidNumber || fault.kind() == rlc::FaultKind::Overflow);
        if (!field.empty())
            Require(std::string_view(fault.what())
                        .starts_with(std::string(rlc::FaultKindName(fault.kind())) + " nel campo " + std::string(field) + ":"));
        return {std::nullopt, fault.kind(), fault.what()};
    }
}

void CheckRounding(double value)
{
    const std::optional<std::int32_t> tried = rlc::detail::TryRoundToLong(value);
    try {
        const std::int32_t rounded = rlc::RoundToLong(value);
        Require(tried && *tried == rounded);
        Require(std::abs(static_cast<double>(rounded) - value) <= 0.5);
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
        Require(!tried && fault.kind() == rlc::FaultKind::Overflow);
    }
}

// The smallest magnitude whose two-digit scientific text, 1.80E+308, reads back past the largest double.
constexpr double kRoundsPastMax = 1.795e308;

void CheckFormat(double value, rlc::NumberFormat format, int decimals, bool scientific)
{
    std::string text;
    try {
        text = rlc::FormatNumber(value, format);
    } catch (const rlc::Fault&) {
        Require(false); // formatting never faults
    }
    Require(!text.empty());
    Require(text.find('.') != std::string::npos);
    Require(text.find_first_of("e,") == std::string::npos);
    Require((text.find('E') != std::string::npos) == scientific);

    double back = 0.0;
    try {
        back = rlc::ParseNumber(text);
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
        Require(scientific && fault.kind() == rlc::FaultKind::Overflow && std::abs(value) >= kRoundsPastMax);
        return;
    }
    Require(std::isfinite(back));
    const double half = 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9);
    const double reading = std::abs(value) * 0x1p-52 + std::numeric_limits<double>::denorm_min();
    const double allowed = (scientific ? half * std::abs(value) : half) + reading;
    Require(std::abs(back - value) <= allowed);
    if (back != 0.0)
        Require(std::signbit(back) == std::signbit(value));
    else
        Require(!text.starts_with('-'));
}

void CheckValue(double value)
{
    CheckFormat(value, rlc::NumberFormat::Scientific2, 2, true);
    CheckFormat(value, rlc::NumberFormat::Scientific4, 4, true);
    CheckFormat(value, rlc::NumberFormat::Fixed2, 2, false);
    CheckRounding(value);
}

void CheckSingleText(std::string_view text)
{
    const Outcome bare = Parse(text, {});
    const Outcome named = Parse(text, "E");
    // The field's name only changes the message.
    Require(bare.value.has_value() == named.value.has_value());
    if (bare.value) {
        Require(SameBits(*bare.value, *named.value));
        CheckValue(*bare.value);
    } else {
        Require(bare.kind == named.kind);
    }

    // Space separators around the text change nothing but the quote.
    const std::string spaced = "\xE2\x80\xAF" + std::string(text) + "\xE3\x80\x80";
    const Outcome wrapped = Parse(spaced, "E");
    Require(wrapped.value.has_value() == named.value.has_value());
    if (wrapped.value)
        Require(SameBits(*wrapped.value, *named.value));
    else
        Require(wrapped.kind == named.kind);

    // An invisible character in front of a number makes it refused, and it is named.
    if (named.value) {
        const Outcome hidden = Parse("\xE2\x80\x8B" + std::string(text), "E");
        Require(!hidden.value && hidden.kind == rlc::FaultKind::InvalidNumber);
        Require(hidden.message.find("(U+200B)") != std::string::npos);
    }
}

constexpr char kSeparator = '\n';

bool IsCount(const rlc::ParameterField& field)
{
    return field.text == &rlc::ParameterTexts::N || field.text == &rlc::ParameterTexts::NP;
}

void CheckSevenTexts(std::string_view input)
{
    constexpr std::size_t kCount = rlc::kParameterFields.size();
    // Fields the input does not reach keep the window's opening texts; the last one takes the rest, separators too.
    rlc::ParameterTexts texts = rlc::DefaultTexts();
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::size_t end = i + 1 < kCount ? input.find(kSeparator) : std::string_view::npos;
        texts.*rlc::kParameterFields[i].text = std::string(input.substr(0, end));
        if (end == std::string_view::npos)
            break;
        input.remove_prefix(end + 1);
    }

    // What each field gives on its own, and so the first one the whole read must stop at.
    std::array<Outcome, kCount> alone;
    std::optional<std::size_t> firstBad;
    for (std::size_t i = 0; i < kCount; ++i) {
        const rlc::ParameterField& field = rlc::kParameterFields[i];
        alone[i] = Parse(texts.*field.text, field.name);
        const bool good = alone[i].value && (!IsCount(field) || rlc::detail::TryRoundToLong(*alone[i].value));
        if (!good && !firstBad)
            firstBad = i;
    }

    try {
        const rlc::CircuitParameters p = rlc::ReadCircuitParameters(texts);
        Require(!firstBad);
        // In the table's order; a count is exact as a double.
        const std::array<double, kCount> read{p.E, p.R, p.C, p.L, p.f, static_cast<double>(p.N), static_cast<double>(p.NP)};
        for (std::size_t i = 0; i < kCount; ++i) {
            const double value = *alone[i].value;
            Require(SameBits(read[i], IsCount(rlc::kParameterFields[i]) ? *rlc::detail::TryRoundToLong(value) : value));
        }
    } catch (const rlc::Fault& fault) {
        CheckFault(fault);
        Require(firstBad.has_value());
        const Outcome& expected = alone[*firstBad];
        if (expected.value) {
            // Read, but no 32-bit integer.
            Require(fault.kind() == rlc::FaultKind::Overflow);
            Require(std::string_view(fault.what())
                        .starts_with(std::string(rlc::FaultKindName(fault.kind())) + " nel campo " +
                                     std::string(rlc::kParameterFields[*firstBad].name) + ":"));
        } else {
            Require(fault.kind() == expected.kind);
            Require(fault.what() == expected.message);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckSingleText(input);
    CheckSevenTexts(input);
    return 0;
}
