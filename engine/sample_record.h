#pragma once

#include "sample_buffers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rlc {

/// Receives the text of a CSV file piece by piece, in order.
using TextSink = std::function<void(std::string_view piece)>;

/// The samples 1 to N of the periods a graph drew, kept for export, as many as the memory guard lets it keep.
class SampleRecord {
public:
    /// Makes an empty record that keeps nothing.
    SampleRecord() = default;

    /// Makes a record for `periods` periods of N samples dt seconds apart, or for the last one only where they do not
    /// fit; `numbered` adds the period's number to each row.
    SampleRecord(std::int32_t N, double dt, std::int64_t periods, bool numbered);

    /// Keeps samples 1 to N of `buffers` as period k; once the record is full, the last period replaces the one kept.
    void Append(std::int32_t k, const SampleBuffers& buffers);

    /// Returns the number of periods kept.
    std::int64_t periods() const noexcept { return static_cast<std::int64_t>(m_periods.size()); }

    /// Returns the memory guard's message where not every period could be kept, or an empty text.
    const std::string& shortfall() const noexcept { return m_shortfall; }

    /// Returns whether even one period could not be kept, so there is nothing to export.
    bool keepsNothing() const noexcept { return m_capacity == 0; }

    /// Writes the header row and one row per sample, t = (j − 1) · dt from the start of each period, with a point and
    /// the shortest digits that read back to the same double.
    void WriteCsv(const TextSink& sink) const;

private:
    std::int32_t m_N = 0;
    double m_dt = 0.0;
    bool m_numbered = false;
    std::int64_t m_capacity = 0; // periods the guard let the record hold
    std::string m_shortfall;
    std::vector<std::int32_t> m_periods;
    std::array<std::vector<double>, kSampleColumns.size()> m_columns; // samples 1 to N of each period kept, in turn
};

} // namespace rlc
