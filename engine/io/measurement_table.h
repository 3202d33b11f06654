#pragma once

// Reading a table of measurements (a resonance table or a waveform) from the text of a CSV file or of a paste.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rlc {

/// The largest measurement file read: some million rows of an oscilloscope's export.
inline constexpr std::uint64_t kMeasurementMaxBytes = 64ull * 1024 * 1024;

/// What the first column holds: the square wave's frequency (a resonance table) or the time (a waveform).
enum class MeasurementKind { Resonance, Waveform };

/// What the second column holds: the series current or the voltage across the measuring resistor.
enum class MeasuredQuantity { Current, ResistorVoltage };

/// The meaning of a table's columns.
struct MeasurementColumns {
    MeasurementKind kind = MeasurementKind::Resonance;
    MeasuredQuantity quantity = MeasuredQuantity::Current;

    bool operator==(const MeasurementColumns&) const = default;
};

/// Reads a column choice written as the command line gives it: "f,I", "f,VR", "t,I" or "t,VR".
std::optional<MeasurementColumns> ParseMeasurementColumns(std::string_view text);

/// Measurements in SI units (Hz or s; A or V), one row per point in the order read.
struct MeasurementTable {
    MeasurementColumns columns;
    bool columnsFromHeader = false;
    std::vector<double> x;           // f [Hz] or t [s]
    std::vector<double> y;           // I [A] or VR [V]
    std::vector<double> uncertainty; // dI or dVR in y's unit, one per row, or empty when the table has none
    std::vector<int> lines;          // the line of the text each row was read from, from 1

    std::size_t size() const noexcept { return x.size(); }
};

/// Why a text cannot be read as measurements: the place (line, and column where there is one, from 1) and the reason,
/// in Italian; what() gives both ("riga 14, colonna 2: «1,2,3» non è un numero").
class MeasurementReadError : public std::runtime_error {
public:
    MeasurementReadError(int line, int column, const std::string& reason);

    int line() const noexcept { return m_line; }     // 0 where the fault is about the whole text
    int column() const noexcept { return m_column; } // 0 where it is about a whole line
    const std::string& reason() const noexcept { return m_reason; }

private:
    int m_line;
    int m_column;
    std::string m_reason;
};

/// Reads measurements from the bytes of a file or a paste (UTF-8, a BOM allowed): the delimiter (tab, semicolon or
/// comma) and the decimal mark (point or comma) are found from the text, fields may be quoted as RFC 4180 says, and a
/// preamble of key,value lines may come before the header. The header names the columns ("f [kHz]", "VR [mV]",
/// optionally "dVR [mV]"); without one, `columns` says what they are. Raises MeasurementReadError.
MeasurementTable ReadMeasurementTable(std::string_view text, std::optional<MeasurementColumns> columns = {});

/// Writes a table as CSV with a header in base units ("f [Hz],I [A]") and the shortest round-trip digits.
std::string WriteMeasurementTable(const MeasurementTable& table);

} // namespace rlc
