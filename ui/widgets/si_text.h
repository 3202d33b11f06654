#pragma once

// Numbers with an SI prefix and a unit, as the windows' overlays write them and a speech reader says them.

#include <QString>
#include <QStringList>

#include <vector>

namespace rlc {

/// Returns `value` with an SI prefix and `unit` in `digits` significant digits, an ASCII minus where it is negative:
/// "159.2 Hz", "1.592 kHz", "-11.41 V", "250 mA", "0 A".
QString SiText(double value, const QString& unit, int digits);

/// Returns the numbers of an axis's ticks, `step` apart: one SI prefix for the axis, from its largest number, and
/// as many decimals as the step needs, so that no two ticks read alike: "0 ms", "5 ms", "10 ms"; "1.6372 ms".
QStringList TickTexts(const std::vector<double>& values, double step, const QString& unit);

/// Returns `value` as SiText writes it, its prefix and `unitWord` in words for speech: "259.8 milliampere".
QString SpokenSiText(double value, const QString& unitWord, int digits);

/// Returns the prefixes SiText writes, one character each: "pnµmkMG".
QString SiPrefixLetters();

/// Returns the word a speech reader says for the SI prefix `shown` ("m" gives "milli", "µ" "micro", "" nothing),
/// or an empty text for a prefix SiText never writes.
QString SpokenPrefix(const QString& shown);

} // namespace rlc
