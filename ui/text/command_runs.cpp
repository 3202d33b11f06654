/*
 * Runs a command on a scratch copy of the state and moves the copy into place only when the
 * outcome allows it. RunCommandWith wraps reading the texts, the time step and the command's body
 * into one piece of work for the runner, which answers with how it ended.
 */
#include "text/command_runs.h"

#include "core/fault.h"
#include "core/number_text.h"

#include <utility>

namespace rlc {

CommandResult RunReporting(const CommandWork& work, const ProgressCallback& progress,
                           const std::function<void(const Fault& fault)>& onFault)
{
    try {
        work(progress);
        return CommandResult::Finished;
    } catch (const Fault& fault) {
        onFault(fault);
        return CommandResult::Faulted;
    } catch (const Cancelled&) {
        return CommandResult::Cancelled;
    }
}

CommandResult RunCommandWith(const WorkRunner& run, SimulationState& state, const ParameterTexts& texts,
                             const CommandBody& body, const std::function<bool()>& keepOnFault)
{
    // A command recomputes what it needs from rest; what it does not compute carries over from the last one.
    SimulationState work{.parameters = {}, .dt = 0.0, .resonance = state.resonance, .buffers = {}, .iseriePicco = state.iseriePicco};
    // The work captures this frame's locals by reference, so the runner has to be done with it
    // before returning.
    const CommandResult result = run([&](const ProgressCallback& progress) {
        work.parameters = ReadCircuitParameters(texts);
        work.dt = ComputeTimeStep(work.parameters);
        body(work, progress);
    });
    // keepOnFault is asked only after a fault, which may also come from reading the texts, before
    // the body has run. A cancel discards the copy without asking.
    if (result == CommandResult::Finished || (result == CommandResult::Faulted && keepOnFault && keepOnFault()))
        state = std::move(work);
    return result;
}

bool ComputeValuesWith(const WorkRunner& run, SimulationState& state, const ParameterTexts& texts)
{
    return RunCommandWith(run, state, texts, [](SimulationState& work, const ProgressCallback& progress) {
               work.resonance = ComputeResonance(work.parameters);
               work.iseriePicco = RunSteadyState(work.parameters, work.dt, work.buffers, progress);
           }) == CommandResult::Finished;
}

ResultTexts FormatResults(const SimulationState& state)
{
    return {.Qris = FormatNumber(state.resonance.Qris, NumberFormat::Scientific2),
            .fris = FormatNumber(state.resonance.fris, NumberFormat::Scientific4),
            .iseriePicco = FormatNumber(state.iseriePicco, NumberFormat::Scientific2)};
}

} // namespace rlc
