/*
 * Reads the texts, picks the frequencies, sweeps and analyses them in one RunWithProgress call, so
 * a fault at any step ends the whole run.
 */
#include "resonance/resonance_run.h"

#include "commands/commands.h"

namespace rlc {

std::optional<ResonanceCurve> ComputeResonanceCurve(QWidget* parent, const ParameterTexts& texts,
                                                    const ResonanceRange& range, unsigned workers)
{
    // Assigned only by the lambda's last statement, so a run stopped earlier returns it empty,
    // never half filled.
    std::optional<ResonanceCurve> curve;
    RunWithProgress(parent, [&](const ProgressCallback& progress) {
        const CircuitParameters parameters = ReadCircuitParameters(texts);
        static_cast<void>(ComputeTimeStep(parameters)); // f = 0 and N = 0 fault here, as in every command
        const std::vector<double> frequencies = range(ComputeResonance(parameters));
        curve = AnalyseCurve(RunResonanceSweep(parameters, frequencies, workers, progress));
    });
    return curve;
}

} // namespace rlc
