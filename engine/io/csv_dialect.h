#pragma once

// Rewrites the program's CSV, comma-separated with a decimal point, for spreadsheets that expect other separators.

#include "simulation/period_log.h"

#include <string>
#include <string_view>

namespace rlc {

/// How a CSV file separates its cells and writes the decimals of its numbers.
enum class CsvDialect {
    Plain,   // comma between cells, decimal point: the program's own files
    Italian, // semicolon between cells, decimal comma: what a spreadsheet set to Italian reads as numbers
};

/// Streams a Plain CSV into another dialect cell by cell, whatever the pieces it arrives in: a cell that is a number
/// gets the dialect's decimal separator and keeps its digits; any other cell keeps its text, quoted where the
/// dialect's separator would split it; quoted cells pass unchanged. A Plain target passes every byte through.
class CsvDialectWriter {
public:
    /// Makes a writer that hands the rewritten text to `out`, in pieces of a few tens of kilobytes.
    CsvDialectWriter(CsvDialect dialect, TextSink out);

    /// Takes the next piece of the Plain CSV.
    void Write(std::string_view piece);

    /// Hands on what is still held: the last cell of a file with no final line break, and the buffered text.
    void Finish();

    /// Returns a sink that writes into this writer, which must outlive it.
    TextSink Sink();

private:
    void EndCell(char terminator);
    void Flush();

    CsvDialect m_dialect;
    TextSink m_out;
    std::string m_cell;    // the cell being read, outside quotes
    std::string m_pending; // rewritten text not yet handed on
    bool m_quoted = false; // the current cell opened with a quote
    bool m_inQuotes = false;
    bool m_quoteSeen = false; // inside quotes, the last character was a quote: closing, or the first of a pair
};

/// Returns whether `cell` is a number as the program writes one: an optional sign, digits with an optional point and
/// an optional exponent ("2.61E-01", "-0.5", "1e+300", "159").
bool IsCsvNumber(std::string_view cell) noexcept;

/// Rewrites a whole Plain CSV text into `dialect`.
std::string ToCsvDialect(std::string_view plain, CsvDialect dialect);

} // namespace rlc
