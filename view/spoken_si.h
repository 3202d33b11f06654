#pragma once

// Quantities with an SI prefix as a speech reader says them, prefix and unit in words, for the windows and the page.

#include <string>
#include <string_view>

namespace rlc {

/// Returns the word a sentence says for `unit`, one the program writes after an SI prefix: "A" gives "ampere", "V"
/// "volt", "Hz" "hertz", "F" "farad", "H" "henry", "Ω" "ohm", and "s", as any other, "secondi".
std::string_view UnitWord(std::string_view unit) noexcept;

/// Returns `value` in `digits` significant digits as FormatSi splits it, its prefix spelled out before `unitWord`:
/// "259.8 milliampere", "-11.41 volt", "0 hertz".
std::string SpokenSiWithWord(double value, int digits, std::string_view unitWord);

/// Returns `value` as FormatSi writes it with `unit`, prefix and unit in words: SpokenSi(0.06289, 4, "s") is
/// "62.89 millisecondi".
std::string SpokenSi(double value, int digits, std::string_view unit);

} // namespace rlc
