#pragma once

/// Where the program's messages go: to a reporter put in place (the command line's standard error, a test's record)
/// or else to whatever the windows show them in; in Qt Core alone, so that the commands without windows need no more.

#include <QString>

#include <functional>

class QWidget;

namespace rlc {

/// Shows a fault to the user; replaceable so that tests can record it instead of opening a box.
using FaultReporter = std::function<void(QWidget* parent, const QString& message)>;

/// Sets the reporter used by ReportMessage and returns the previous one; an empty one restores the presenter.
FaultReporter SetFaultReporter(FaultReporter reporter);

/// Shows a message where no reporter is set: the windows' message box, once the windows are linked in.
using MessagePresenter = void (*)(QWidget* parent, const QString& message);

/// Sets the presenter and returns the previous one; with none, a message goes to standard error.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

/// Shows `message` through the reporter, or else through the presenter.
void ReportMessage(QWidget* parent, const QString& message);

} // namespace rlc
