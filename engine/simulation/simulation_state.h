#pragma once

// The state the commands share: the parameters read, dt, the resonance figures, the buffers and the peak.

#include "core/circuit_parameters.h"
#include "simulation/period_stepper.h"

namespace rlc {

/// The simulation state every command overwrites; the plot window keeps what it drew apart from it.
struct SimulationState {
    CircuitParameters parameters;
    double dt = 0.0;
    ResonanceFigures resonance;
    SampleBuffers buffers;
    double iseriePicco = 0.0;
};

} // namespace rlc
