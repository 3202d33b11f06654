#include "command_runner.h"

#include "controls.h"
#include "fault.h"

namespace rlc {

CommandResult RunCommand(QWidget* parent, const std::function<void(const ProgressCallback& progress)>& work)
{
    try {
        work(ProgressCallback{});
        return CommandResult::Finished;
    } catch (const Fault& fault) {
        ReportFault(parent, fault);
        return CommandResult::Faulted;
    } catch (const Cancelled&) {
        return CommandResult::Cancelled;
    }
}

} // namespace rlc
