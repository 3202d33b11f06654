#pragma once

// The standard descriptors as the program uses them: held open, written, and standard output closed, its failure told.

#include <QByteArray>
#include <QString>

namespace rlc {

struct CommandLine;

/// Makes sure descriptors 0, 1 and 2 are open, so that no file the program opens takes one's place; one that was
/// closed is held by /dev/null opened the other way round, so that using it still fails as on a closed descriptor.
void HoldStandardDescriptors();

/// Writes `text` on standard output, remembering the first failure for CloseStandardOutput.
void PrintOut(const QString& text);

/// Writes `text` on standard error.
void PrintError(const QString& text);

/// Writes a command's result lines: on standard output, or on standard error when `commandLine` writes a file on "-",
/// so that standard output carries that file alone. Every command prints its results through here.
void PrintResult(const CommandLine& commandLine, const QString& text);

/// Flushes and closes standard output; returns `status`, or 1 after a message on standard error where what was
/// written there was lost. A broken pipe ends the program silently, by SIGPIPE, as it ends any filter.
int CloseStandardOutput(int status);

} // namespace rlc
