#pragma once

/// Reading a file the user names, whole and bounded: never more than the caller will take, and never held up by a
/// FIFO or a device where a window must not wait.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace rlc {

/// What a file may be for ReadNamedFile.
enum class FileKind {
    Regular, ///< only a regular file: a window's open dialog, where a FIFO or a device would hold the window
    Stream,  ///< a pipe or a device too (standard input, a shell's process substitution), read as `cat` reads it
};

/// Reads the file at `path` (bytes as given), at most `limit` + 1 bytes, so that a caller sees it is too large
/// without the rest being read; a directory, or a file that is not of `kind`, is refused. Returns the bytes, or
/// nothing with the reason in Italian in `why`.
std::optional<QByteArray> ReadNamedFile(const QByteArray& path, std::uint64_t limit, FileKind kind, QString& why);

} // namespace rlc
