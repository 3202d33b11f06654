#pragma once

// Files written whole or not at all, through a temporary that replaces them at the end, with their failures in Italian.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;
class QWidget;

namespace rlc {

/// Writes the content of a file into `device`; false, with `reason` set, when it cannot.
using ContentWriter = std::function<bool(QIODevice& device, QString& reason)>;

/// Asked before each piece a writer hands on; true abandons the file.
using CancelCheck = std::function<bool()>;

/// How a write ended: the file written, a failure reported, or abandoned by a cancel or a signal, with nothing reported.
enum class WriteOutcome { Written, Failed, Cancelled };

/// Writes the file named by the bytes `path`, exactly as given (argv's, or QFile::encodeName of a dialog's name).
///
/// A regular file, or a new one, is written whole or not at all: into a temporary in the same folder that replaces it
/// at the end, with the mode bits (setuid and setgid included) and, where the writer may set them, the owner and group
/// of the file it replaces. A file the writer has no right to write is refused, as `cp` refuses it; root replaces it
/// and it keeps its mode, 444 included. A file with more than one hard link is rewritten in place from the finished
/// temporary, so every link keeps seeing it. A symbolic link is followed and the file it names replaced.
/// Anything else that exists is written directly, never replaced: a device or a FIFO opened by its name, and this
/// process's own descriptors (/dev/stdout, /dev/fd/N) through a copy of the descriptor, where the shell left them;
/// "-" is standard output, reported by that name.
/// A failure is reported in one message naming the file and the reason. `cancelled` and InterruptRequested() are
/// asked before each piece; either abandons the file, and no temporary is left behind.
WriteOutcome WriteFile(QWidget* parent, const QByteArray& path, const ContentWriter& write,
                       const CancelCheck& cancelled = {});

/// WriteFile of a name in Qt's text, through QFile::encodeName; true when the file was written.
bool WriteWholeFile(QWidget* parent, const QString& fileName, const ContentWriter& write);

/// Reports that `fileName` could not be written, for `reason`.
void ReportWriteFailure(QWidget* parent, const QString& fileName, const QString& reason);

/// Returns a file name's bytes as a message shows them: UTF-8 text, with invalid bytes and control characters as \xNN
/// and the characters that show nothing or reorder the text named, as <U+202E>.
QString DisplayFileName(const QByteArray& path);

/// Returns why a file operation failed with the system error `error` (an errno value): in Italian for the common
/// reasons, the system's own text for the rest.
QString SystemReason(int error);

/// Installs, once, handlers of SIGINT, SIGTERM and SIGHUP: they remove the temporary of any write under way at once;
/// inside an InterruptibleScope they set InterruptRequested() and return, so the work stops as if cancelled and the
/// program ends by the signal when the outermost scope closes; outside one, or at a second signal, the program ends
/// by the signal at once (a shell sees the exit status 128 + its number).
void InstallInterruptCleanup();

/// Tells whether one of those signals came during an InterruptibleScope: work polls it, as its progress callback does
/// Annulla, and stops.
bool InterruptRequested() noexcept;

/// Marks work that polls InterruptRequested() and stops by itself; when the outermost one closes after a signal came,
/// the program ends by that signal. WriteFile opens one for the length of a write.
class InterruptibleScope {
public:
    InterruptibleScope() noexcept;
    ~InterruptibleScope();
    InterruptibleScope(const InterruptibleScope&) = delete;
    InterruptibleScope& operator=(const InterruptibleScope&) = delete;
};

} // namespace rlc
