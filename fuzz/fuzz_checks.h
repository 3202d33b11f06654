#pragma once

#include "core/fault.h"

#include <string_view>

namespace rlc::fuzzing {

/// Stops the fuzzer with a crash it records where `condition` fails.
inline void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

/// Requires what every fault the user reads has: a message that opens with its kind's name.
inline void CheckFault(const Fault& fault)
{
    const std::string_view message = fault.what();
    Require(!message.empty());
    Require(message.starts_with(FaultKindName(fault.kind())));
}

} // namespace rlc::fuzzing
