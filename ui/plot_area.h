#pragma once

#include "trace.h"

#include <QFrame>
#include <QImage>
#include <QPolygonF>

class QPainter;

namespace rlc {

/// The plot area: a retained drawing in plot units that survives repainting, and pointer moves in plot units.
class PlotArea : public QFrame {
    Q_OBJECT
public:
    /// Makes a blank plot area of the given outer size.
    explicit PlotArea(QSize outerSize, QWidget* parent = nullptr);

    /// Returns the geometry the drawing maps plot units onto.
    PlotGeometry plotGeometry() const { return m_geometry; }

    /// Returns the retained drawing.
    const QImage& image() const { return m_image; }

    /// Draws the scale's ticks and the red zero axis over what is there.
    void DrawFrame();

    /// Draws one slot's polyline, in pixels, in red over what is there.
    void DrawSlot(const QPolygonF& points);

signals:
    /// Sent on every pointer move with the position in plot units (single precision) and on the screen.
    void pointerMoved(float x, float y, QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Opens a painter on the retained drawing, unantialiased, with one-pixel lines in the button-text colour.
    template <class Draw>
    void Paint(const Draw& draw);

    PlotGeometry m_geometry;
    QImage m_image;
};

} // namespace rlc
