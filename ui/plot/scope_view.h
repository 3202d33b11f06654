#pragma once

/// The scope view of a graph: e, vC and vL on one volt axis and iserie on an ampere axis, on a grid of divisions.

#include "plot/drawn_graph.h"
#include "plot/graph_samples.h"

#include <QColor>
#include <QLineF>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace rlc {

/// Vertical divisions of the scope's grid, half above the zero line and half below; and horizontal ones.
inline constexpr int kScopeVerticalDivisions = 8;
inline constexpr int kScopeHorizontalDivisions = 10;

/// Returns the round value per division, 1, 2 or 5 times a power of ten, of the least that shows ±`peak` within
/// half of `divisions`; 1 for a peak of 0 or one not finite.
double RoundPerDivision(double peak, int divisions = kScopeVerticalDivisions);

/// Returns "2 V/div", "50 mA/div": a per-division value with its unit.
QString PerDivisionText(double perDivision, const QString& unit);

/// What the scope view paints, in pixels of the plot area.
struct ScopeDrawing {
    double voltsPerDivision = 1.0;
    double ampsPerDivision = 1.0;
    double secondsPerDivision = 0.0;
    std::vector<QLineF> grid;            // the divisions, the centre lines among them
    std::vector<QColor> colours;         // of each trace below
    std::vector<std::vector<QPolygonF>> traces; // e, vC, vL on the volt axis, then iserie on the ampere axis
    QStringList labels;                  // the per-division values, as the legend writes them
};

/// Builds the scope view of the graph `samples` reads over `size` pixels: every sample drawn, reduced per pixel column.
ScopeDrawing BuildScope(GraphSamples& samples, const DrawnGraph& drawn, QSizeF size);

/// Paints `scope` over `size` pixels: a white screen, the grid, the traces and the per-division values.
void PaintScope(QPainter& painter, const ScopeDrawing& scope, QSizeF size, const QFont& font);

/// Returns the read-out of a sample in volts and amperes: "t = 1.258 ms; e(t) = 10 V; vC = 25.2 V; vL = -3.1 V; iserie = 120 mA".
QString ScopeReadout(const GraphSample& sample);

/// The scope view painted over the plot area while it is shown; it reads out the sample under the pointer.
class ScopeOverlay : public QWidget {
    Q_OBJECT
public:
    /// Makes the overlay over `area`, hidden, reading the graph through `samples`.
    ScopeOverlay(QWidget& area, GraphSamples& samples, const DrawnGraph& drawn);

    /// Builds the view again for the graph shown and the area's size.
    void Rebuild();

    /// Returns what it paints.
    const ScopeDrawing& drawing() const { return m_drawing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    GraphSamples& m_samples;
    const DrawnGraph& m_drawn;
    ScopeDrawing m_drawing;
};

} // namespace rlc
