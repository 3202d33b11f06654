#pragma once

// The run of --risonanza, which computes the resonance curve and writes its figures without a window.

namespace rlc {

struct CommandLine;

/// Runs --risonanza without a window: prints fris, f1, f2 and the measured Q, and writes the CSV and the figures asked
/// for; returns the program's exit status.
int RunResonanceBatch(const CommandLine& commandLine);

} // namespace rlc
