#pragma once

// Long work that cannot tell its own progress, run beside the thread that shows progress, so that the window answers.

#include "simulation/period_stepper.h"

#include <atomic>
#include <functional>

namespace rlc {

/// What aside work reads between its steps: set once its caller has been cancelled.
using StopFlag = std::atomic<bool>;

/// Work run aside, told where to look for a cancel.
using AsideWork = std::function<void(const StopFlag& stop)>;

/// Runs `work` on a thread of its own while the calling thread tells `progress` (all done) at once and every few
/// milliseconds, and returns once the work has ended, raising what it raised. Where `progress` answers false, the flag
/// is set, the work is waited for to its next look at it, and Cancelled is raised: nothing the work made is taken.
void RunAside(const AsideWork& work, const ProgressCallback& progress);

} // namespace rlc
