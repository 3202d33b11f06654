/*
 * Owns four equally long heap arrays of doubles, with one element count that describes them all.
 * New arrays are built in a local object or array and moved into the members only once all four
 * exist, so a failed allocation frees the partial set by itself. Moves and Release change arrays
 * and count together, since the spans handed out rely on the two agreeing.
 */
#include "core/sample_buffers.h"

#include "core/fault.h"
#include "core/memory_guard.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace rlc {

SampleBuffers::SampleBuffers(const SampleBuffers& other) { *this = other; }

SampleBuffers& SampleBuffers::operator=(const SampleBuffers& other)
{
    if (this == &other)
        return *this;
    // An empty source is handled apart because malloc(0) may return null, which the loop below
    // would report as out of memory.
    if (other.m_size == 0) {
        Release();
        return *this;
    }
    SampleBuffers copy;
    const std::size_t bytes = other.m_size * sizeof(double);
    for (const SampleColumn c : kSampleColumns) {
        Column& to = copy.Storage(c);
        to.reset(static_cast<double*>(std::malloc(bytes)));
        if (!to)
            throw Fault(FaultKind::OutOfMemory, "per la copia dei vettori dei campioni: servono " +
                                                    detail::Mebibytes(kSampleColumns.size() * bytes) + ".");
        std::memcpy(to.get(), other.Storage(c).get(), bytes);
    }
    copy.m_size = other.m_size;
    // Only here are the old buffers given up, so a Fault above leaves this object as it was.
    return *this = std::move(copy);
}

SampleBuffers::SampleBuffers(SampleBuffers&& other) noexcept
    : m_columns(std::move(other.m_columns)), m_size(std::exchange(other.m_size, 0))
{
}

SampleBuffers& SampleBuffers::operator=(SampleBuffers&& other) noexcept
{
    if (this != &other) {
        m_columns = std::move(other.m_columns);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

bool operator==(const SampleBuffers& a, const SampleBuffers& b) noexcept
{
    // The sizes are compared first because the three-iterator std::equal trusts the second range
    // to be as long. A NaN sample makes even a copy unequal.
    return a.size() == b.size() && std::all_of(kSampleColumns.begin(), kSampleColumns.end(), [&](SampleColumn c) {
               return std::equal(a.column(c).begin(), a.column(c).end(), b.column(c).begin());
           });
}

void SampleBuffers::Release() noexcept
{
    m_columns = {};
    m_size = 0;
}

void SampleBuffers::Reallocate(std::int32_t N)
{
    // This comes before any N + 1, which would overflow a signed 32-bit integer.
    if (N == std::numeric_limits<std::int32_t>::max())
        throw Fault(FaultKind::Overflow, "nel calcolo di N + 1, l'ultimo indice dei vettori dei campioni (N = " +
                                             std::to_string(N) + ").");
    if (N + 1 < 0)
        throw Fault(FaultKind::InvalidArgument,
                    "nel ridimensionamento dei vettori dei campioni: gli indici da 0 a N + 1 = " + std::to_string(N + 1) +
                        " non formano un intervallo (N = " + std::to_string(N) + ").");
    // N = 1000 gives 1002 elements; N = -1 passes the checks and wraps round to 1.
    const std::size_t count = static_cast<std::size_t>(N) + 2;
    const std::uint64_t bytes = BytesFor(N);
    const std::string context = " (N = " + std::to_string(N) + "). Ridurre N.";
    // The old buffers go back to the system first, so they count as available.
    const std::uint64_t released = kSampleColumns.size() * m_size * sizeof(double);
    // From here on a Fault leaves the object empty, whereas a refused N above leaves the old
    // samples in place.
    Release();
    CheckMemory(bytes, "i vettori dei campioni", context, released);
    Columns columns;
    for (Column& column : columns)
        column.reset(static_cast<double*>(std::calloc(count, sizeof(double))));
    if (std::any_of(columns.begin(), columns.end(), [](const Column& column) { return !column; }))
        throw Fault(FaultKind::OutOfMemory, "per i vettori dei campioni: servono " + detail::Mebibytes(bytes) + context);
    m_columns = std::move(columns);
    m_size = count;
}

} // namespace rlc
