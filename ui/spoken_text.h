#pragma once

class QString;

namespace rlc {

/// Returns the plot's read-out `shown` ("t= 0.00usec ; iserie(t) = 0.06A") with its units in words for speech, the
/// current in milliampere below one ampere; any other text comes back as it is.
QString SpokenReadout(const QString& shown);

} // namespace rlc
