#pragma once

/// The commands that write only text, CSV or a study, in Qt Core alone: the table the program looks a command up in
/// before it starts the windows' side, and the runs that side finishes with a figure.

#include "analysis/spectrum.h"
#include "resonance/resonance_curve.h"
#include "simulation/simulation_state.h"
#include "text/command_runs.h"

#include <functional>

namespace rlc {

struct CommandLine;

/// A command that runs whole without the windows: whether it takes these arguments, and its run (the exit status).
struct TextCommand {
    bool (*takes)(const CommandLine& commandLine);
    int (*run)(const CommandLine& commandLine);
};

/// Returns the command of the table that runs `commandLine` whole, or null where it asks for a window or a figure.
const TextCommand* FindTextCommand(const CommandLine& commandLine);

/// Runs work from the command line: a signal stops it as Annulla does, a fault goes out as a message.
WorkRunner CommandLineRunner();

/// Draws the figure of a graph once the compute command has run (`computed`: it finished), while `failed` says whether
/// a message has been reported meanwhile.
using GraphFigure = std::function<void(SimulationState& state, bool computed, const bool& failed)>;

/// Runs --calcola as the command line asks (its results, the exact peak, the CSV), then `figure` for --grafico where
/// given; returns the exit status. SIGINT, SIGTERM and SIGHUP stop it as Annulla does.
int RunComputeLine(const CommandLine& commandLine, const GraphFigure& figure = {});

/// Writes the figures of a resonance curve.
using CurveFigures = std::function<void(const ResonanceCurve& curve)>;

/// Runs --risonanza: prints fris, f1, f2 and the measured Q, writes the CSV with the `measured` peaks, then `figures`
/// (of the curve with them) where given; returns the exit status.
int RunResonanceLine(const CommandLine& commandLine, const std::vector<MeasuredPeak>& measured,
                     const CurveFigures& figures = {});

/// Writes the figures of a spectrum.
using SpectrumFigures = std::function<void(const Spectrum& spectrum)>;

/// Runs --spettro: prints the exact and the simulated current's THD and fundamental share, writes the CSV, then
/// `figures` where given; returns the exit status (1 where the simulation faulted, its exact lines printed all the same).
int RunSpectrumLine(const CommandLine& commandLine, const SpectrumFigures& figures = {});

} // namespace rlc
