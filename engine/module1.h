#pragma once

#include "circuit_parameters.h"
#include "period_stepper.h"

#include <vector>

namespace rlc {

/// The simulation state every command overwrites and the plot's read-out reads.
struct Module1 {
    CircuitParameters parameters;
    double dt = 0.0;
    ResonanceFigures resonance;
    SampleBuffers buffers;
    double iseriePicco = 0.0;
    std::vector<double> periodPeaks; // each drawn period's own peak after a transient graph, empty otherwise
};

} // namespace rlc
