#pragma once

// The main window's three commands and how every command runs: on a work copy of the state, under progress, reporting
// its fault.

#include "core/circuit_parameters.h"
#include "simulation/simulation_state.h"
#include "simulation/period_stepper.h"
#include "text/command_runs.h"

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace rlc {

class Fault;
class GraphDrawing;

/// Runs `work` behind the progress dialog that a long run opens; a Fault is reported over `parent`, a cancel ends quietly.
CommandResult RunWithProgress(QWidget* parent, const CommandWork& work);

/// RunWithProgress over `parent`, as a WorkRunner.
WorkRunner ProgressRunner(QWidget* parent);

/// Where the runs of commands report while one is installed, in place of the progress dialog and the fault box.
struct RunReporter {
    ProgressCallback progress;                     // returning false stops the run, as "Annulla" does
    std::function<void(const Fault& fault)> fault; // a run's fault, which then changes nothing more
};

/// Sends every run of RunWithProgress to `reporter` for as long as it lives, then back to what was there before.
class ScopedRunReporter {
public:
    /// Installs `reporter`, which outlives this object.
    explicit ScopedRunReporter(const RunReporter& reporter);
    ~ScopedRunReporter();
    ScopedRunReporter(const ScopedRunReporter&) = delete;
    ScopedRunReporter& operator=(const ScopedRunReporter&) = delete;

private:
    const RunReporter* m_previous;
};

/// Runs a command behind the progress dialog on a work copy of `state` and commits the copy when the command finishes, or when it faults
/// and `keepOnFault` says what it did so far stands; otherwise `state` stays as the last command left it.
CommandResult RunCommand(QWidget* parent, SimulationState& state, const ParameterTexts& texts, const CommandBody& body,
                         const std::function<bool()>& keepOnFault = {});

/// What the result boxes tell on their tooltips and to assistive technology: how far the simulated peak is from the
/// circuit's exact one, and the exact formulas of fris and Qris.
struct ResultNotes {
    QString Qris, fris, iseriePicco;
};

/// Returns the notes for the figures in `state`, once a compute command has finished on it.
ResultNotes DescribeResults(const SimulationState& state);

/// Returns the results with a unit as a screen reader says them, the unit in words ("261 milliampere",
/// "159.15 hertz"); empty for Qris, a number alone.
ResultNotes SpokenResults(const SimulationState& state);

/// The compute command: fris, Qris and the steady-state peak into `state`; true when it finished.
bool ComputeValues(SimulationState& state, const ParameterTexts& texts, QWidget* parent);

/// The steady-state graph into `drawing`: frame, 100 × NP periods from rest, then the last period drawn NP times.
void PlotSteadyState(GraphDrawing& drawing, SimulationState& state, const ParameterTexts& texts, QWidget* parent);

/// The transient graph into `drawing`: frame, then NP periods from rest, each drawn as it is computed and scaled by
/// its own peak; once the run repeats itself the periods left are drawn as copies of the cycle's, unless `steps`
/// asks for every period stepped.
void PlotWithTransient(GraphDrawing& drawing, SimulationState& state, const ParameterTexts& texts, QWidget* parent,
                       TransientSteps steps = TransientSteps::UntilRepeat);

/// The steady-state graph of the period a finished compute command left in `state`, drawn without running it again.
void DrawComputedSteadyState(GraphDrawing& drawing, const SimulationState& state, QWidget* parent);

} // namespace rlc
