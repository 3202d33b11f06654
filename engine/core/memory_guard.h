#pragma once

// The check that a command's buffers fit the memory the machine can still give, before they are allocated.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rlc {

/// Tells the bytes of memory the machine can still give, or nothing where it cannot tell.
using AvailableMemoryProbe = std::function<std::optional<std::uint64_t>()>;

/// Replaces the probe the memory guard consults and returns the previous one; an empty one restores the system's.
AvailableMemoryProbe SetAvailableMemoryProbe(AvailableMemoryProbe probe);

/// Raises OutOfMemory when `bytes` more would take more than three quarters of the memory the machine can give,
/// counting as free the `released` bytes the caller has just given back; `context` ends the message.
void CheckMemory(std::uint64_t bytes, std::string_view purpose, std::string_view context = ".",
                 std::uint64_t released = 0);

namespace detail {

/// Returns `bytes` in MiB, rounded up, as the memory messages write them.
std::string Mebibytes(std::uint64_t bytes);

} // namespace detail

} // namespace rlc
