#pragma once

#include "circuit_parameters.h"
#include "module1.h"
#include "period_stepper.h"

#include <functional>

class QWidget;

namespace rlc {

/// Starts a command's own state from the last one: the fields read into it and dt computed, the rest still to do.
void ReadCommandParameters(Module1& work, const ParameterTexts& texts);

/// How a command's work ended.
enum class CommandResult { Finished, Faulted, Cancelled };

/// Runs one command's work; a Fault is reported over `parent` and a cancelled run ends quietly.
CommandResult RunCommand(QWidget* parent, const std::function<void(const ProgressCallback& progress)>& work);

} // namespace rlc
