#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

namespace rlc::testing_support {

/// What one run of a program gave back; `signal` is the signal that ended it, or 0.
struct ProgramRun {
    int exitCode = -1;
    int signal = 0;
    QByteArray out, err;
};

/// Returns the environment of a user's run: no display to reach and no platform asked for.
QProcessEnvironment Headless();

/// Waits up to two minutes for `process` to end and returns what it gave back; a run that does not end gives nothing.
ProgramRun Finish(QProcess& process);

/// Runs `program` with `arguments` in the headless environment, to its end.
ProgramRun RunProgram(const QString& program, const QStringList& arguments);

} // namespace rlc::testing_support
