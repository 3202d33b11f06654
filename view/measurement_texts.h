#pragma once

// The texts of the "Misure" window that the page shows too: the table's numbers and column titles, the messages of a
// table that cannot be read and of a fit that fails, and the CSV of the measurements with the model and residuals.

#include "analysis/circuit_fit.h"
#include "io/measurement_table.h"
#include "view/plot_mapping.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rlc {

/// Returns a measured number as a cell of the table shows it: the shortest text that reads back as the very number,
/// without an exponent where a table reads better so (40, 0.0005, 1.5e-07).
std::string MeasurementCellText(double value);

/// Returns the titles of the table's three columns for `columns`: "f [Hz]" or "t [s]", "I [A]" or "VR [V]", and the
/// uncertainty's, "dI [A]" or "dVR [V]".
std::array<std::string_view, 3> MeasurementColumnTitles(const MeasurementColumns& columns);

/// Returns what is said of a text that cannot be read as measurements: "Le misure non si leggono: <reason>.".
std::string UnreadableMeasurementsText(std::string_view reason);

/// Returns the reason a table typed into the window cannot be fitted or saved: the reader's, with its "nessuna
/// misura" for a text without rows said as "la tabella è vuota", since the window's table has no header.
std::string TableFaultReason(const MeasurementReadError& error);

/// Returns what is said of a file over kMeasurementMaxBytes (the reader's limit): "Il file <name> è troppo grande per una tabella di
/// misure.".
std::string FileTooLargeText(std::string_view name);

/// The reason given for a fit or a save of a table without a single row.
inline constexpr std::string_view kEmptyTableReason = "la tabella è vuota";

/// Returns the residuals plot's label for residuals up to ±`size`: "residui (misura − modello), ±0.0012".
std::string ResidualsPlotLabel(double size);

/// Returns what is said of a fit that fails: "L'adattamento non riesce: <reason>.".
std::string FitFailedText(std::string_view reason);

/// Returns a measured waveform's samples (t [s], i [A]) over a steady-state graph of `scale` drawn on `peak`, in plot
/// units: the sample at t stands at t + `shift` within the period it falls in, that period in the slot counted from
/// the first sample's, on the red trace's scale; the samples beyond the NP slots are left out.
std::vector<PlotPoint> MeasuredWaveformUserPoints(const PlotScale& scale, double peak, const std::vector<double>& t,
                                                  const std::vector<double>& i, double shift);

/// Returns the legend line of a measured waveform drawn with `shift`.
std::string MeasuredWaveformLegendText(double shift);

/// Returns what "Esporta misure e residui..." writes: a header, then each point as read (with its uncertainty where
/// the table has one), the model there, its residual and 1 or 0 for fitted or left out, in CSV with CRLF line ends.
std::string ResidualsCsv(const FitResult& result, const FitMeasurements& measurements);

/// Returns how a study's file names the kind of measurements: "forma d'onda" for a waveform, else "risonanza".
std::string_view StudyMeasurementKindName(bool waveform) noexcept;

/// Returns how a study's file names the instrument's reading of index `index` in the window's "Lettura" list (0 di
/// picco, 1 picco-picco, 2 efficace): "picco", "picco-picco", "efficace"; an index out of the list reads "picco".
std::string_view StudyReadingName(int index) noexcept;

/// Returns the index in the "Lettura" list of a study's reading `name`, 0 (di picco) for a name it does not know.
int StudyReadingIndex(std::string_view name) noexcept;

} // namespace rlc
