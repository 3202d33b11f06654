/*
 * Splits CSV text into strings and checks its rows against the sample buffers they should hold.
 * ParseCsv cuts the text without interpreting it; SampleRowDifference then reads five fields of a
 * row through Number and compares their bits, so a digit lost in writing shows as a difference.
 */
#include "csv_checks.h"

#include "buffer_checks.h"
#include "core/checked_math.h"

#include <array>
#include <charconv>
#include <system_error>

namespace rlc::testing_support {

std::optional<double> Number(std::string_view field)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars stops at the first character it cannot use, so the end is checked too: "12x"
    // reads as 12 and leaves the x over.
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

CsvTable ParseCsv(std::string_view text)
{
    CsvTable table;
    const auto takeLine = [&text] {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // npos marks a last line without a line end; npos + 1 would wrap to 0, remove nothing and
        // keep the loop below going for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        return line;
    };
    table.header = takeLine();
    while (!text.empty()) {
        std::string_view line = takeLine();
        std::vector<std::string>& fields = table.rows.emplace_back();
        while (!line.empty()) {
            const std::size_t end = line.find(',');
            fields.emplace_back(line.substr(0, end));
            line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
        }
    }
    return table;
}

std::string SampleRowDifference(std::span<const std::string> row, std::size_t first, const SampleBuffers& buffers,
                                std::size_t j, double dt, double R, std::optional<std::pair<double, double>> start)
{
    const std::string where = "the row of sample " + std::to_string(j);
    // Must come before row[first + k] is read: with two columns ahead of the samples, first = 2
    // and the row needs 7 fields.
    if (row.size() != first + 5)
        return where + " has " + std::to_string(row.size()) + " fields instead of " + std::to_string(first + 5);
    if (j == 0 || j >= buffers.size())
        return where + ": the buffers have no such sample";
    const std::array<std::string_view, 5> names{"t", "e", "iserie", "vC", "vL"};
    std::array<double, 5> expected{static_cast<double>(j - 1) * dt, buffers.e()[j], buffers.iserie()[j],
                                   buffers.vC()[j], buffers.vL()[j]};
    if (j == 1) {
        if (start) {
            expected[2] = start->first;
            expected[3] = start->second;
        }
        // Needs the start state set just above: e = 10, vC = 2, R = 25 and iserie = 0.1 give (10 −
        // 2) − 2.5 = 5.5. The brackets fix the order of rounding, on which a comparison of bits
        // depends.
        expected[4] = (expected[1] - expected[3]) - R * expected[2];
    }
    std::string difference;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& field = row[first + k];
        const std::optional<double> read = Number(field);
        if (!read || !SameBits(*read, expected[k]))
            difference += where + ": " + std::string(names[k]) + " is \"" + field + "\", not the shortest text of " +
                          detail::ShortText(expected[k]) + "\n";
    }
    return difference;
}

} // namespace rlc::testing_support
