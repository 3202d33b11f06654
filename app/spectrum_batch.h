#pragma once

/// The --spettro run without a window: the current's distortion on standard output, the harmonics' CSV and figures.

namespace rlc {

struct CommandLine;

/// Runs --spettro: prints the exact and the simulated current's THD and fundamental share, and writes the CSV and the
/// figures asked for; returns the program's exit status.
int RunSpectrumBatch(const CommandLine& commandLine);

} // namespace rlc
