#pragma once

// The plot's cursors: the sample nearest an abscissa, the quantities' names and units, and the texts of the cursors'
// panel and of the values' line, for the windows and the page alike.

#include "core/sample_buffers.h"
#include "view/plot_mapping.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rlc {

/// The significant digits of the numbers painted over the drawing: the cursors' panel, the values, the axes.
inline constexpr int kOverlayDigits = 4;

/// The four quantities of one sample or one period, by SampleColumn.
using QuantityValues = std::array<double, kSampleColumns.size()>;

/// Where one sample of a drawn graph is: its slot, its index in the slot, its abscissa and the time it stands for.
struct SamplePlace {
    std::int32_t k = 1;   // the slot, 1 to NP
    std::int64_t j = 1;   // the sample of the slot, 1 to N
    double x = 0.0;       // its abscissa in plot units
    double seconds = 0.0; // the time it stands for
};

/// Returns the sample drawn nearest the abscissa x among the first `slots` slots of a graph of `scale`, or nothing
/// where there is none (no slot, N below 1, x not a number).
std::optional<SamplePlace> NearestSamplePlace(const PlotScale& scale, std::int32_t slots, double x);

/// Returns the quantity's name as the plot writes it: "iserie", "vC", "vL", "e(t)".
std::string QuantityName(SampleColumn column);

/// Returns the quantity's unit: "A" for iserie, "V" for the others.
std::string QuantityUnit(SampleColumn column);

/// What one cursor reads: its time and the four quantities there.
struct CursorReading {
    double seconds = 0.0;
    QuantityValues values{};
};

/// Returns "iserie = 28.1 mA; vC = 31 V" for the quantities `shown`, in that order.
std::string ValuesLine(const QuantityValues& values, std::span<const SampleColumn> shown);

/// Returns the cursors' panel: each cursor's time and values, then Δt, 1/Δt and each value's difference B − A.
std::vector<std::string> CursorPanelTexts(const std::optional<CursorReading>& a, const std::optional<CursorReading>& b,
                                          std::span<const SampleColumn> shown);

} // namespace rlc
