/*
 * Compares a requested size with the available memory and throws before the caller allocates. The
 * figure comes from the installed probe if there is one, otherwise from a fixed budget or
 * /proc/meminfo. Where the source consulted gives no figure, the request passes unchecked.
 */
#include "core/memory_guard.h"

#include "core/fault.h"
#include "platform/portable.h"

#include <fstream>
#include <limits>
#include <utility>

namespace rlc {

namespace {

// MemAvailable of /proc/meminfo: what the kernel can hand out without swapping, cache included.
std::optional<std::uint64_t> SystemAvailableMemory()
{
    if (const std::optional<std::uint64_t> budget = detail::FixedMemoryBudget())
        return budget;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    // Each pass reads a key and its number, then drops the rest of the line with its unit. A file
    // that cannot be opened ends the loop at once.
    while (meminfo >> key >> kib) {
        if (key == "MemAvailable:")
            return kib * 1024;
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

AvailableMemoryProbe& MemoryProbe()
{
    // Starts empty, which CheckMemory takes as no probe installed.
    static AvailableMemoryProbe probe;
    return probe;
}

// Rounds down where Mebibytes rounds up, so a request one byte over a 10 MiB limit reads as 11 MiB
// against 10.
std::string WholeMebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

} // namespace

namespace detail {

std::string Mebibytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

} // namespace detail

AvailableMemoryProbe SetAvailableMemoryProbe(AvailableMemoryProbe probe)
{
    return std::exchange(MemoryProbe(), std::move(probe));
}

void CheckMemory(std::uint64_t bytes, std::string_view purpose, std::string_view context, std::uint64_t released)
{
    const std::optional<std::uint64_t> available = MemoryProbe() ? MemoryProbe()() : SystemAvailableMemory();
    if (!available)
        return;
    // Saturates instead of wrapping, since a wrapped sum would look like almost no memory.
    const std::uint64_t total =
        *available > std::numeric_limits<std::uint64_t>::max() - released ? std::numeric_limits<std::uint64_t>::max()
                                                                           : *available + released;
    // A quarter stays for the rest of the program and the machine, so a run never pushes it into swap.
    const std::uint64_t usable = total - total / 4;
    if (bytes > usable)
        throw Fault(FaultKind::OutOfMemory, "per " + std::string(purpose) + ": servono " + detail::Mebibytes(bytes) +
                                                ", se ne possono usare al più " + WholeMebibytes(usable) +
                                                ", i tre quarti dei " + detail::Mebibytes(total) + " disponibili" +
                                                std::string(context));
}

} // namespace rlc
