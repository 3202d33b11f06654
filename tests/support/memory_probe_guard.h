#pragma once

#include "core/memory_guard.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace rlc::testing_support {

/// Installs a memory probe for as long as it lives, then puts back the one it replaced.
class MemoryProbeGuard {
public:
    /// Installs `probe`.
    explicit MemoryProbeGuard(AvailableMemoryProbe probe) : m_previous(SetAvailableMemoryProbe(std::move(probe))) {}
    /// Installs a probe that always tells `bytes`.
    explicit MemoryProbeGuard(std::optional<std::uint64_t> bytes)
        : MemoryProbeGuard(AvailableMemoryProbe([bytes] { return bytes; }))
    {
    }
    ~MemoryProbeGuard() { SetAvailableMemoryProbe(std::move(m_previous)); }
    MemoryProbeGuard(const MemoryProbeGuard&) = delete;
    MemoryProbeGuard& operator=(const MemoryProbeGuard&) = delete;

private:
    AvailableMemoryProbe m_previous;
};

} // namespace rlc::testing_support
