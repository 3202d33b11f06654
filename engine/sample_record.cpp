/*
 * Holds circuit samples in memory period by period and turns them into CSV text. The constructor
 * settles how many periods to keep by asking CheckMemory, first for all of them and then for one.
 * That capacity governs the rest: Append fills the columns in step up to it, and WriteCsv walks
 * them in the order added. With a capacity of 0 Append does nothing and the CSV is its header
 * alone.
 */
#include "sample_record.h"

#include "fault.h"
#include "portable.h"
#include "memory_guard.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

namespace rlc {

namespace {

constexpr std::size_t kChunk = 1 << 16;       // bytes gathered before they go to the sink
constexpr std::size_t kField = 32;              // room for any double or 32-bit integer and its separator
constexpr std::size_t kLongestRow = 6 * kField;

constexpr std::uint64_t BytesPerPeriod(std::int32_t N, bool numbered)
{
    return 4 * static_cast<std::uint64_t>(N) * sizeof(double) + (numbered ? sizeof(std::int32_t) : 0);
}

template <class Number>
char* Put(char* out, Number value)
{
    // The limit stops one byte short of kField, leaving room for the comma or newline the caller
    // adds.
    return detail::WriteShortest(out, out + kField - 1, value);
}

} // namespace

SampleRecord::SampleRecord(std::int32_t N, double dt, std::int64_t periods, bool numbered)
    : m_N(N), m_dt(dt), m_numbered(numbered)
{
    if (N < 1 || periods < 1)
        return;
    const std::uint64_t perPeriod = BytesPerPeriod(N, numbered);
    try {
        CheckMemory(perPeriod * static_cast<std::uint64_t>(periods), "per i campioni di tutti i periodi disegnati");
        m_capacity = periods;
    } catch (const Fault& fault) {
        // This message stays even if one period then fits, so shortfall() can hold text while the
        // record still works.
        m_shortfall = fault.what();
        try {
            CheckMemory(perPeriod, "per i campioni dell'ultimo periodo disegnato");
            m_capacity = 1;
        } catch (const Fault& last) {
            m_shortfall = last.what();
            return;
        }
    }
    const auto samples = static_cast<std::size_t>(m_capacity) * static_cast<std::size_t>(N);
    m_periods.reserve(static_cast<std::size_t>(m_capacity));
    for (std::vector<double>& column : m_columns)
        column.reserve(samples);
}

void SampleRecord::Append(std::int32_t k, const SampleBuffers& buffers)
{
    if (m_capacity == 0 || buffers.size() < static_cast<std::size_t>(m_N) + 2)
        return;
    // Only a record cut down to one period fills up: it keeps the latest.
    const bool full = periods() == m_capacity;
    if (full)
        m_periods.back() = k;
    else
        m_periods.push_back(k);
    for (const SampleColumn c : kSampleColumns) {
        const std::span<const double> samples = buffers.column(c).subspan(1, static_cast<std::size_t>(m_N));
        // Once the capacity of 1 is used up, the kept period starts at the column's first element,
        // so copying there replaces it whole.
        std::vector<double>& column = m_columns[static_cast<std::size_t>(c)];
        if (full)
            std::copy(samples.begin(), samples.end(), column.begin());
        else
            column.insert(column.end(), samples.begin(), samples.end());
    }
}

void SampleRecord::WriteCsv(const TextSink& sink) const
{
    std::string chunk = m_numbered ? "periodo,t [s],e [V],iserie [A],vC [V],vL [V]\n"
                                   : "t [s],e [V],iserie [A],vC [V],vL [V]\n";
    chunk.reserve(kChunk + kLongestRow);
    std::array<char, kLongestRow> row{};
    // Runs on across periods: with N = 100, sample 1 of the second period is at index 100.
    std::size_t sample = 0;
    for (const std::int32_t k : m_periods)
        for (std::int32_t j = 1; j <= m_N; ++j, ++sample) {
            char* out = row.data();
            if (m_numbered) {
                out = Put(out, k);
                *out++ = ',';
            }
            out = Put(out, static_cast<double>(j - 1) * m_dt);
            for (const std::vector<double>& column : m_columns) {
                *out++ = ',';
                out = Put(out, column[sample]);
            }
            *out++ = '\n';
            chunk.append(row.data(), out);
            if (chunk.size() >= kChunk) {
                // The sink gets a view of chunk, which is cleared and refilled afterwards, so it
                // must use or copy the text before returning.
                sink(chunk);
                chunk.clear();
            }
        }
    if (!chunk.empty())
        sink(chunk);
}

} // namespace rlc
