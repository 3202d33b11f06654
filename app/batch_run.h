#pragma once

// The runs of --calcola and --grafico, which compute and write their results without a window.

namespace rlc {

struct CommandLine;

/// Runs --calcola and --grafico without a window on the screen; returns the program's exit status.
int RunBatch(const CommandLine& commandLine);

} // namespace rlc
