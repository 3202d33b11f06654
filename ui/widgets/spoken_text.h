#pragma once

// The windows' read-outs and quantities with their units in words, for speech.

class QString;

namespace rlc {

/// Returns the plot's read-out `shown` ("t= 0.00usec ; iserie(t) = 0.06A") with its units in words for speech, the
/// current in milliampere below one ampere; any other text as SpokenUnits says it.
QString SpokenReadout(const QString& shown);

/// Returns `shown` with each SI-prefixed quantity ("259.8 mA", "-11.41 V", "318 Hz", "3.145 ms", "10 µF",
/// "4.7 kΩ") in words, Δ as
/// "delta" and its lines as sentences; a text without them comes back as it is.
QString SpokenUnits(const QString& shown);

} // namespace rlc
