#pragma once

#include "core/circuit_parameters.h"
#include "core/fault.h"
#include "memory_probe_guard.h"
#include "simulation/period_stepper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace rlc::testing_support {

/// Returns the circuit of the default field texts.
inline CircuitParameters DefaultParameters() { return ReadCircuitParameters(DefaultTexts()); }

/// Runs `action`, expecting a Fault of `kind` whose message starts with `prefix` and contains `part`.
inline void ExpectFault(const std::function<void()>& action, FaultKind kind, const std::string& prefix,
                        const std::string& part = {})
{
    try {
        action();
        ADD_FAILURE() << "no fault, expected: " << prefix;
    } catch (const Fault& fault) {
        const std::string message = fault.what();
        EXPECT_EQ(fault.kind(), kind) << message;
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

/// Runs `action`, expecting a Fault of `kind` whose message is `message` to the letter.
inline void ExpectExactFault(const std::function<void()>& action, FaultKind kind, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no fault, expected: " << message;
    } catch (const Fault& fault) {
        EXPECT_EQ(fault.kind(), kind);
        EXPECT_EQ(std::string(fault.what()), message);
    }
}

} // namespace rlc::testing_support
