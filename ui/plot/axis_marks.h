#pragma once

// The numbers beside a plot's axes, laid out outside the drawing: the one layout of the figures and the plot window.

#include "plot/plot_scale.h"
#include "plot/view_drawing.h"
#include "view/figure_layout.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace rlc {

/// A number on one of the axes: where it stands, in plot units of the whole view along its axis, and its text.
struct AxisMark {
    double units = 0.0;
    QString text;
};

/// The numbers of both axes, each lowest first.
struct AxisMarks {
    std::vector<AxisMark> times;
    std::vector<AxisMark> currents;
};

/// Returns the numbers a view's decoration writes beside its ticks, placed in the plot units of `whole`, the geometry
/// of the drawing's whole view, so that a layout of the whole view puts each at its tick.
AxisMarks DecorationMarks(const PlotDecoration& decoration, const PlotGeometry& whole);

/// The gap, in logical pixels, between the frame round the drawing and an axis's numbers.
inline constexpr double kMarkGap = kFigureMarkGap;
/// The length, in logical pixels, of a numbered tick outside the frame.
inline constexpr double kOuterTick = kFigureOuterTick;

/// A Qt font's measures for the view library's layouts: advances, height and line spacing, and its own word wrap.
class QtTextMetrics final : public FigureTextMetrics {
public:
    /// Measures with `metrics`.
    explicit QtTextMetrics(const QFontMetricsF& metrics) : m_metrics(metrics) {}
    double Advance(const std::string& text) const override;
    double Height() const override { return m_metrics.height(); }
    double LineSpacing() const override { return m_metrics.lineSpacing(); }
    FigureBox Wrapped(const FigureBox& room, const std::string& text) const override;

private:
    QFontMetricsF m_metrics;
};

/// Where the numbers of both axes stand around a drawing, each in its box, and the round steps' ticks outside it.
struct AxisMarksLayout {
    std::vector<std::pair<QRectF, QString>> marks;
    std::vector<QLineF> outerTicks;
};

/// Lays `marks` out around `plot`, the drawing's rectangle, which `geometry` (its whole view) maps plot units onto, in
/// `metrics`: each time under its tick, centred but never past either end of the drawing, each current left of the
/// drawing, centred on its tick, both `frame` pixels outside the drawing, where the frame round it ends; with
/// `timeTicks` or `currentTicks`, a short tick at each number of that axis, outside the frame. A time number that
/// would run into the one before it is left out (the last wins over those before it, the first always stays); its
/// tick stays.
AxisMarksLayout LayOutAxisMarks(const QRect& plot, const PlotGeometry& geometry, const AxisMarks& marks,
                                const QFontMetricsF& metrics, int frame, bool timeTicks, bool currentTicks);

} // namespace rlc
