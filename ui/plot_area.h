#pragma once

#include "trace.h"

#include <QFrame>
#include <QImage>
#include <QPolygonF>

#include <vector>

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

    /// Paints the background and every frame and slot drawn so far, in order, into `painter` in the drawing's logical
    /// pixels; false when the lines grew past what memory let the area keep, and only the background was painted.
    bool PaintStrokes(QPainter& painter) const;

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

    // Keeps a slot's points for PaintStrokes, or gives them all up where memory would not hold them.
    void KeepStroke(const QPolygonF& points);

    // One frame (no points) or slot polyline, as a range of m_strokePoints.
    struct Stroke {
        qsizetype begin = 0, end = 0;
        bool frame = false;
    };

    PlotGeometry m_geometry;
    QImage m_image;
    std::vector<Stroke> m_strokes;
    QList<QPointF> m_strokePoints;
    bool m_strokesLost = false;
};

} // namespace rlc
