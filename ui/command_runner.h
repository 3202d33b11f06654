#pragma once

#include "period_stepper.h"

#include <functional>

class QWidget;

namespace rlc {

/// How a command's work ended.
enum class CommandResult { Finished, Faulted, Cancelled };

/// Runs one command's work; a Fault is reported over `parent` and a cancelled run ends quietly.
CommandResult RunCommand(QWidget* parent, const std::function<void(const ProgressCallback& progress)>& work);

} // namespace rlc
