/*
 * Runs a program as a child process without a display and gathers its output with its exit code or
 * signal.
 */
#include "program_run.h"

#include <QProcess>

namespace rlc::testing_support {

QProcessEnvironment Headless()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

ProgramRun Finish(QProcess& process)
{
    // A program that could not be started ends here as well as one that runs too long; both give
    // an exit code of -1 with signal 0.
    if (!process.waitForFinished(120000))
        return {};
    ProgramRun run{.exitCode = -1,
                   .signal = 0,
                   .out = process.readAllStandardOutput(),
                   .err = process.readAllStandardError()};
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    else
        run.signal = process.exitCode(); // Qt gives the signal's number for a run that a signal ended
    return run;
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // The environment is taken over at the start, so it must be set before start().
    process.setProcessEnvironment(Headless());
    process.start(program, arguments);
    return Finish(process);
}

} // namespace rlc::testing_support
