#pragma once

// What the plot window shows beyond the retained drawing: traces, cursors, zoom, common scale and numbered axes.

#include "plot/plot_scale.h"
#include "core/sample_buffers.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace rlc {

/// What the plot window shows beyond the retained drawing, for anything that draws what the window shows (the
/// figure): all off by default, when the window shows the retained drawing alone.
///
/// - `traces`: the quantities drawn besides the red iserie, by SampleColumn (e, vC, vL; iserie is always there), each
///   on its own peak onto the same ±40 units, in TraceColour.
/// - `cursorA`, `cursorB`: the abscissas, in plot units, of the samples the two cursors stand on.
/// - `window`: the plot units the area spans; zoomed, the latest graph is drawn anew from its samples in that window.
/// - `commonScale`: a transient graph with every period on the largest peak instead of each on its own.
/// - `numberedAxes`: the ticks numbered, time in s and the vertical axis in amperes, written round the area rather than
///   over its drawing (AxisNumbers).
///
/// PlotArea::view() returns it and PlotArea::PaintView() paints it, as the window does, over the drawing's pixels.
struct PlotView {
    std::array<bool, kSampleColumns.size()> traces{};
    std::optional<double> cursorA;
    std::optional<double> cursorB;
    ViewWindow window{};
    bool commonScale = false;
    bool numberedAxes = false;

    bool operator==(const PlotView&) const = default;

    /// Returns whether `column` is drawn besides iserie.
    bool Shows(SampleColumn column) const { return traces[static_cast<std::size_t>(column)]; }

    /// Returns whether any trace besides iserie is drawn.
    bool AnyTrace() const { return traces[0] || traces[2] || traces[3]; }

    /// Returns whether either cursor is set.
    bool AnyCursor() const { return cursorA || cursorB; }
};

/// The dashed exact solution's colour, a lighter blue than the keyboard cursor.
inline constexpr QColor kExactColour(0, 112, 255);
/// The measured waveform's dots: a green of their own beside the red trace and the blue exact line.
inline constexpr QColor kMeasuredColour(0, 130, 60);

/// Returns the colour a quantity is drawn in: red for iserie, and colours far from red, the yellow ground and black.
QColor TraceColour(SampleColumn column);

/// Returns the name of the colour a quantity is drawn in, as "linea %1" takes it: "rossa", "verde", "viola", "grigia".
QString TraceColourName(SampleColumn column);

/// Returns the unit a quantity is written in: "A" or "V".
QString TraceUnit(SampleColumn column);

/// Returns the name the window gives a quantity: "iserie", "vC", "vL", "e(t)".
QString TraceName(SampleColumn column);

} // namespace rlc
