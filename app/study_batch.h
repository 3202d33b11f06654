#pragma once

// --salva-studio: the study of what the command line was given, written to a file without computing anything.

namespace rlc {

struct CommandLine;

/// Writes the command line's study (its fields, title, notes and the resonance range as given) to --salva-studio's
/// file; returns the program's exit status: 0, or 1 when the file could not be written.
int SaveStudy(const CommandLine& commandLine);

} // namespace rlc
