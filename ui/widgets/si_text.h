#pragma once

// Numbers with an SI prefix and a unit, as the windows' overlays write them and a speech reader says them.

#include <QString>

namespace rlc {

/// Returns `value` with an SI prefix and `unit` in `digits` significant digits, an ASCII minus where it is negative:
/// "159.2 Hz", "1.592 kHz", "-11.41 V", "250 mA", "0 A".
QString SiText(double value, const QString& unit, int digits);

/// Returns `value` as SiText writes it, its prefix and `unitWord` in words for speech: "259.8 milliampere".
QString SpokenSiText(double value, const QString& unitWord, int digits);

/// Returns the prefixes SiText writes, one character each: "pnµmkMG".
QString SiPrefixLetters();

/// Returns the word a speech reader says for the SI prefix `shown` ("m" gives "milli", "µ" "micro", "" nothing),
/// or an empty text for a prefix SiText never writes.
QString SpokenPrefix(const QString& shown);

} // namespace rlc
