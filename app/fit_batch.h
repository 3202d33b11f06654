#pragma once

// The command line's fit: the measurements read from a file, the circuit fitted to them and the values printed, with
// nothing of Qt's GUI libraries on the way.

namespace rlc {

struct CommandLine;

/// Runs --misure FILE --adatta LISTA: prints each free value with its uncertainty, chi2/gdl, fris and Qris; returns 2
/// for a file that cannot be read, 1 for a fit that fails or fields that fault, 0 otherwise.
int RunFitBatch(const CommandLine& commandLine);

} // namespace rlc
