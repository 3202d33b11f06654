// The compute command at the defaults in a program of the engine alone: the reference the program's start is measured
// against.

#include "core/circuit_parameters.h"
#include "core/number_text.h"
#include "simulation/period_stepper.h"

#include <cstdio>

int main()
{
    const rlc::CircuitParameters p = rlc::ReadCircuitParameters(rlc::DefaultTexts());
    const rlc::ResonanceFigures resonance = rlc::ComputeResonance(p);
    rlc::SampleBuffers buffers;
    const double peak = rlc::RunSteadyState(p, rlc::ComputeTimeStep(p), buffers);
    std::printf("iserie di picco = %s A\nfris = %s Hz\nQris = %s\n",
                rlc::FormatNumber(peak, rlc::NumberFormat::Scientific2).c_str(),
                rlc::FormatNumber(resonance.fris, rlc::NumberFormat::Scientific4).c_str(),
                rlc::FormatNumber(resonance.Qris, rlc::NumberFormat::Scientific2).c_str());
    return 0;
}
