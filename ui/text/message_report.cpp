/*
 * Picks one outlet for a message at the moment it is reported: the reporter if one is set, else
 * the presenter, else standard error.
 */
#include "text/message_report.h"

#include <cstdio>
#include <utility>

namespace rlc {

namespace {

FaultReporter& CurrentReporter()
{
    // Held inside the function, so it is built at first use and can be set even during another
    // file's static initialisation.
    static FaultReporter reporter;
    return reporter;
}

MessagePresenter& CurrentPresenter()
{
    static MessagePresenter presenter = nullptr;
    return presenter;
}

} // namespace

FaultReporter SetFaultReporter(FaultReporter reporter) { return std::exchange(CurrentReporter(), std::move(reporter)); }

MessagePresenter SetMessagePresenter(MessagePresenter presenter) { return std::exchange(CurrentPresenter(), presenter); }

void ReportMessage(QWidget* parent, const QString& message)
{
    if (CurrentReporter())
        CurrentReporter()(parent, message);
    else if (CurrentPresenter())
        CurrentPresenter()(parent, message);
    else
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

} // namespace rlc
