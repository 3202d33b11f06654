#pragma once

// The view painted over the retained drawing, built as data (lines, labels, panel, legend) and then painted.

#include "plot/drawn_graph.h"
#include "plot/graph_samples.h"
#include "plot/plot_scale.h"
#include "plot/plot_view.h"

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QSizeF>
#include <QStringList>

#include <array>
#include <cstddef>

#include <optional>
#include <utility>
#include <vector>

class QFont;
class QPainter;

namespace rlc {

/// Lines of one colour, in pixels of the view.
struct TraceLines {
    QColor colour;
    bool dashed = false;
    std::vector<QPolygonF> polylines;
};

/// A number beside a tick, in pixels: on the time axis under the plot or on the vertical axis at its left.
struct AxisLabel {
    QPointF at;
    QString text;
    bool vertical = false;
};

/// One line of the legend: a colour's sample before the text, or none for a line of text alone.
struct LegendLine {
    std::optional<QColor> colour;
    QString text;
};

/// What the window paints for a PlotView, in pixels: made by BuildDecoration, painted by PaintDecoration.
struct PlotDecoration {
    bool replacesImage = false;  // a zoomed or common-scale view, drawn whole instead of the retained drawing
    std::vector<QLineF> ticks;   // of a view drawn whole, in the button-text colour
    std::optional<double> zeroAxisRow;
    std::vector<TraceLines> traces;
    std::vector<AxisLabel> labels;
    double timeStep = 0.0;    // seconds between the numbered time ticks, 0 where none
    double currentStep = 0.0; // amperes between the numbered current ticks, 0 where none
    std::optional<std::pair<double, double>> timeSpan;    // of a numbered view: the seconds from its left to its right
    std::optional<std::pair<double, double>> currentSpan; // and the amperes from its bottom to its top
    std::vector<double> cursorColumns; // A's, then B's where set: x in pixels, or NaN for a cursor not set
    QStringList panel;                 // the cursors' times, values and differences
    qsizetype panelCursorLines = 0;    // how many of the panel's first lines are each a cursor's own
    std::vector<LegendLine> legend;

    /// Returns whether nothing is painted.
    bool empty() const
    {
        return !replacesImage && traces.empty() && labels.empty() && panel.isEmpty() && legend.empty() &&
               cursorColumns.empty();
    }
};

/// The lines of the last view drawn, kept so that a decoration of the same graph, slots, window, traces, scale and
/// exact solution (a cursor placed, the axes numbered, a repaint) runs no period again; Reset() for a new graph.
class ViewLinesCache {
public:
    /// Forgets the lines kept.
    void Reset() { m_key.reset(); m_traces = {}; }

private:
    struct Key {
        std::array<bool, kSampleColumns.size()> traces{};
        ViewWindow window{};
        bool commonScale = false;
        bool exactShown = false;
        std::size_t slotCount = 0;
        QSizeF size;
        bool operator==(const Key&) const = default;
    };
    std::optional<Key> m_key;
    std::vector<TraceLines> m_traces; // their polylines shared, as QPolygonF shares its points

    friend PlotDecoration BuildDecoration(const DrawnGraph&, GraphSamples&, const PlotView&, const PlotGeometry&, bool,
                                          ViewLinesCache*);
};

/// Returns `polylines` cut to `box`: the parts inside it, each run that leaves and comes back a polyline of its own,
/// so that a device that keeps no clip (an SVG) draws nothing outside the plot.
std::vector<QPolygonF> ClipPolylines(const std::vector<QPolygonF>& polylines, const QRectF& box);

/// Returns the values of the quantities shown, iserie first: "iserie = 259.8 mA; vC = -11.41 V".
QString ValuesLine(const QuantityValues& values, const PlotView& view);

/// The cursors' panel: a line for each cursor set, A's then B's, with its time and values, then, with both set, a line
/// of Δt, 1/Δt and each value's difference B − A.
struct CursorPanelLines {
    QStringList lines;
    qsizetype cursorLines = 0; // the first lines, one for each cursor
};

/// Returns the cursors' panel for `view`; none where the samples cannot be had again.
CursorPanelLines CursorPanel(GraphSamples& samples, const PlotView& view);

/// Makes what the window paints for `view` over a drawing of `geometry` (its whole view) that shows `drawn` last;
/// `exactShown` adds the exact solution to a view drawn whole. Samples that cannot be had again give no lines. With
/// `cache`, lines of the same view are taken from it, and kept there otherwise.
PlotDecoration BuildDecoration(const DrawnGraph& drawn, GraphSamples& samples, const PlotView& view,
                               const PlotGeometry& geometry, bool exactShown, ViewLinesCache* cache = nullptr);

/// Paints `decoration` into `painter`, in the area's logical pixels inside the border, over a drawing of `size`;
/// without `axisNumbers`, its numbers beside the ticks are left out.
void PaintDecoration(QPainter& painter, const PlotDecoration& decoration, QSizeF size, const QColor& buttonText,
                     const QFont& font, bool axisNumbers = true);

} // namespace rlc
