#pragma once

/// The commands' runs as the windows and the command line share them, in Qt Core alone: a run on a work copy of the
/// state, the compute command's work and the texts of its results.

#include "core/circuit_parameters.h"
#include "simulation/period_stepper.h"
#include "simulation/simulation_state.h"

#include <functional>
#include <string>

namespace rlc {

class Fault;

/// How a command's work ended.
enum class CommandResult { Finished, Faulted, Cancelled };

/// A command's work, told where its progress goes.
using CommandWork = std::function<void(const ProgressCallback& progress)>;

/// Runs a command's work behind whatever shows its progress (a dialog, nothing on the command line) and reports its
/// fault; how the work ended.
using WorkRunner = std::function<CommandResult(const CommandWork& work)>;

/// Runs `work` with `progress`, handing a Fault to `onFault`; a cancel ends quietly.
CommandResult RunReporting(const CommandWork& work, const ProgressCallback& progress,
                           const std::function<void(const Fault& fault)>& onFault);

/// A command's own work on its copy of the state, once the fields are read into it and dt computed.
using CommandBody = std::function<void(SimulationState& work, const ProgressCallback& progress)>;

/// Runs a command through `run` on a work copy of `state` and commits the copy when the command finishes, or when it
/// faults and `keepOnFault` says what it did so far stands; otherwise `state` stays as the last command left it.
CommandResult RunCommandWith(const WorkRunner& run, SimulationState& state, const ParameterTexts& texts,
                             const CommandBody& body, const std::function<bool()>& keepOnFault = {});

/// The compute command through `run`: fris, Qris and the steady-state peak into `state`; true when it finished.
bool ComputeValuesWith(const WorkRunner& run, SimulationState& state, const ParameterTexts& texts);

/// The three results of the compute command as the main window shows them.
struct ResultTexts {
    std::string Qris, fris, iseriePicco;

    bool operator==(const ResultTexts&) const = default;
};

/// Returns the result texts for the figures in `state`.
ResultTexts FormatResults(const SimulationState& state);

} // namespace rlc
