#include "standard_streams.h"

#include "command_line.h"
#include "files/whole_file.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace rlc {

namespace {

// The message of a standard output that cannot be written, in the program's context rlc::Main.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::Main)
};

int g_outputError = 0; // errno of the first write to standard output that failed

void Write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const bool written =
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) ==
            static_cast<std::size_t>(bytes.size()) &&
        std::fflush(stream) == 0;
    if (!written && stream == stdout && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
}

} // namespace

void HoldStandardDescriptors()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is this one: reading from stdout or writing to stdin fails with EBADF.
        const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd)
            close(held);
    }
}

void PrintOut(const QString& text) { Write(stdout, text); }

void PrintError(const QString& text) { Write(stderr, text); }

void PrintResult(const CommandLine& commandLine, const QString& text)
{
    Write(commandLine.WritesStandardOutput() ? stderr : stdout, text);
}

int CloseStandardOutput(int status)
{
    int error = g_outputError;
    if (std::fflush(stdout) != 0 && error == 0)
        error = errno;
    if (std::fclose(stdout) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return status;
    if (error == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    PrintError(Tr::tr("rlc_circuit: impossibile scrivere sullo standard output: %1.\n").arg(SystemReason(error)));
    return 1;
}

} // namespace rlc
