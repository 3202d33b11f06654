#pragma once

/// The --spettro run with figures, on the desktop side: the text and the CSV as the computing side writes them, then
/// the spectrum's PNG, SVG or PDF.

namespace rlc {

struct CommandLine;

/// Runs --spettro with the figures asked for; returns the program's exit status.
int RunSpectrumBatch(const CommandLine& commandLine);

} // namespace rlc
