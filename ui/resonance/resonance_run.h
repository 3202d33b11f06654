#pragma once

// The one way a resonance curve is computed from the parameter texts, for the window and the command line.

#include "core/circuit_parameters.h"
#include "analysis/resonance_sweep.h"
#include "resonance/resonance_plot.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace rlc {

/// The frequencies a curve is asked for, once fris is known.
using ResonanceRange = std::function<std::vector<double>(const ResonanceFigures& resonance)>;

/// Reads `texts` as a compute command does (f = 0 and N = 0 fault there, as in every command), sweeps the frequencies
/// `range` gives on `workers` threads under the progress dialog over `parent`, or the installed run reporter, and
/// analyses the curve; nothing where a fault, reported as every command's, or a cancel stopped it.
std::optional<ResonanceCurve> ComputeResonanceCurve(QWidget* parent, const ParameterTexts& texts,
                                                    const ResonanceRange& range,
                                                    unsigned workers = DefaultWorkerCount());

} // namespace rlc
