/*
 * Builds speech text by splitting a value into mantissa and prefix, then appending a unit word
 * looked up by exact symbol.
 */
#include "view/spoken_si.h"

#include "core/number_text.h"

#include <array>
#include <utility>

namespace rlc {

std::string_view UnitWord(std::string_view unit) noexcept
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kWords{{
        {"A", "ampere"}, {"V", "volt"}, {"Hz", "hertz"}, {"F", "farad"}, {"H", "henry"}, {"Ω", "ohm"}}};
    for (const auto& [shown, word] : kWords)
        if (shown == unit)
            return word;
    return "secondi";
}

std::string SpokenSiWithWord(double value, int digits, std::string_view unitWord)
{
    const SiNumber number = SplitSi(value, digits);
    // The prefix joins the unit word without a space, so "62.89", "milli" and "secondi" become
    // "62.89 millisecondi".
    std::string text = number.mantissa;
    text += ' ';
    text += number.prefixName;
    text += unitWord;
    return text;
}

std::string SpokenSi(double value, int digits, std::string_view unit)
{
    return SpokenSiWithWord(value, digits, UnitWord(unit));
}

} // namespace rlc
