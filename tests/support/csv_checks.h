#pragma once

#include "core/sample_buffers.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rlc::testing_support {

/// Reads a CSV field as a double, or nothing when any of it is left over.
std::optional<double> Number(std::string_view field);

/// One CSV file split into its header and rows of fields.
struct CsvTable {
    std::string header;
    std::vector<std::vector<std::string>> rows;
};

/// Splits a CSV text at its line ends and commas.
CsvTable ParseCsv(std::string_view text);

/// Describes how `row` differs from sample j of `buffers` written as t = (j − 1) · dt, e, iserie, vC, vL from column
/// `first` on, each read back bit for bit; empty where it agrees. Row 1 holds the state `start` (the buffers' own where
/// empty) and vL = (e − vC) − R·iserie, the loop's.
std::string SampleRowDifference(std::span<const std::string> row, std::size_t first, const SampleBuffers& buffers,
                                std::size_t j, double dt, double R,
                                std::optional<std::pair<double, double>> start = std::nullopt);

} // namespace rlc::testing_support
