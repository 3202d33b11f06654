#pragma once

// The plot area: the retained drawing in plot units, the view painted over it, and the pointer in plot units.

#include "plot/plot_scale.h"
#include "plot/plot_view.h"
#include "plot/view_drawing.h"

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QPolygonF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace rlc {

namespace detail {

/// Device rows known to be red in every pixel of a device column, top > bottom when none.
struct RedRows {
    int top = 0, bottom = -1;
};

/// Widens the red rows `known` (one per device column of the RGB32 `image`) in columns `from` to `to`: a column with
/// none takes its longest red run within rows `top` to `bottom` (the first of equal ones), then each known run grows
/// up and down while the image stays red; the image is read one scan line at a time.
void LearnRedRows(const QImage& image, std::span<RedRows> known, int from, int to, int top, int bottom);

} // namespace detail

/// The plot area's outer size in twips, border included, in the plot window and in a figure drawn without it.
inline constexpr QSize kPlotAreaTwips(14715, 8835);

/// The plot area: a retained drawing in plot units that survives repainting, and pointer moves in plot units.
class PlotArea : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString readout READ readout) // what assistive technology reads as the area's value
public:
    /// Makes a blank plot area of the given outer size.
    explicit PlotArea(QSize outerSize, QWidget* parent = nullptr);

    /// Returns the geometry the drawing maps plot units onto.
    PlotGeometry plotGeometry() const { return m_geometry; }

    /// Returns the retained drawing.
    const QImage& image() const { return m_image; }

    /// Draws the scale's ticks and the red zero axis over what is there.
    void DrawFrame();

    /// Wipes the retained drawing and the strokes kept back to the blank area, for a graph drawn on a fresh frame.
    void Clear();

    /// Draws one slot's polyline, in pixels, in red over what is there.
    void DrawSlot(const QPolygonF& points);

    /// Draws slots' `polylines` in turn, as DrawSlot does each, through one painter.
    void DrawSlots(std::span<const QPolygonF> polylines);

    /// Returns the bytes that keeping `points` more points in `strokes` more slots for PaintStrokes takes.
    static std::uint64_t StrokeBytes(std::int64_t points, std::int64_t strokes);

    /// Makes room to keep `points` more points in `strokes` more slots, counted beforehand in a command's memory.
    void ReserveStrokes(std::int64_t points, std::int64_t strokes);

    /// Returns the read-out shown last.
    const QString& readout() const { return m_readout; }

    /// Keeps the read-out shown last and tells assistive technology when it changes.
    void SetReadout(const QString& text);

    /// Returns the keyboard cursor's pixel inside the border, shown from the first arrow key on.
    QPoint cursor() const { return m_cursor; }

    /// Returns whether the keyboard cursor is shown.
    bool cursorShown() const { return m_cursorShown; }

    /// Shows `polylines`, in pixels, as a dashed blue line painted over the retained drawing; none hides it.
    void SetOverlay(std::vector<QPolygonF> polylines);

    /// Returns whether an overlay is shown.
    bool overlayShown() const { return !m_overlay.empty(); }

    /// Shows measured samples, in pixels, as green dots painted over the retained drawing, with the figure's legend
    /// line `legend`; none hides them.
    void SetMeasuredPoints(std::vector<QPointF> points, QString legend = {});

    /// Returns the measured samples shown, in pixels.
    const std::vector<QPointF>& measuredPoints() const { return m_measured; }

    /// Returns whether measured samples are shown.
    bool measuredShown() const { return !m_measured.empty(); }

    /// Returns the legend line of the measured samples shown.
    const QString& measuredLegend() const { return m_measuredLegend; }

    /// Paints the overlay shown into `painter`, in the drawing's logical pixels.
    void PaintOverlay(QPainter& painter) const;

    /// Returns what the window shows beyond the retained drawing: traces, cursors, zoom, scale, numbered axes.
    const PlotView& view() const { return m_view; }

    /// Returns what is painted for view(), in pixels.
    const PlotDecoration& decoration() const { return m_decoration; }

    /// Shows `view`, painted as `decoration` over the retained drawing, or instead of it for a zoomed or common scale.
    void SetView(const PlotView& view, PlotDecoration decoration);

    /// Returns the geometry the pointer and the view's lines map plot units with: the retained one in view().window.
    PlotGeometry viewGeometry() const;

    /// Paints everything the area paints over its retained drawing (the exact overlay, the view, the keyboard cursor
    /// left out), in the drawing's logical pixels: for a view that replaces the drawing, the whole of it; without
    /// `axisNumbers`, the numbers beside the ticks left out too, for a figure that numbers its axes outside the drawing.
    void PaintView(QPainter& painter, bool axisNumbers = true) const;

    /// Returns the retained drawing with PaintView painted over it, clipped to it, as the area shows it inside the border.
    QImage ShownImage(bool axisNumbers = true) const;

    /// Paints the background and every frame and slot drawn so far, in order, into `painter` in the drawing's logical
    /// pixels; false when the lines grew past what memory let the area keep, and only the background was painted.
    /// With `joinNarrowSlots`, consecutive slots no wider than a pixel column go as one polyline reduced per column, as
    /// a steady state's slots are drawn, so that its length does not grow with NP.
    bool PaintStrokes(QPainter& painter, bool joinNarrowSlots = false) const;

signals:
    /// Sent on every pointer move, and every keyboard cursor move, with the position in plot units (single precision)
    /// and on the screen.
    void pointerMoved(float x, float y, QPoint globalPosition);

    /// Sent by a click (Shift: `second`), or Enter (Shift+Enter) at the keyboard cursor, with its abscissa in plot units.
    void cursorPlaced(double x, bool second);

    /// Sent while a drag moves the view, by `pixels` since the last move.
    void dragged(QPointF pixels);

    /// Sent by the wheel with its turn in eighths of a degree, the pointer's pixel and whether Shift was held.
    void wheelTurned(QPointF pixel, int eighths, bool vertical);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Paints the measured samples as green squares; mapped from the whole view's pixels into `geometry`'s view where
    // that is zoomed, so that each keeps its time and value.
    void PaintMeasured(QPainter& painter, const PlotGeometry& geometry) const;

    // Opens a painter on the retained drawing, unantialiased, with one-pixel lines in the button-text colour.
    template <class Draw>
    void Paint(const Draw& draw);

    // Paints the keyboard cursor: a dashed cross two pixels wide on a white halo, seen on every background.
    void PaintCursor(QPainter& painter) const;

    // Sends the read-out position for a pixel inside the border, the one path of pointer and keyboard cursor.
    void MoveReadout(QPointF pixel, QPoint globalPosition);

    // Keeps a slot's points for PaintStrokes, or gives them all up where memory would not hold them.
    void KeepStroke(const QPolygonF& points);

    // Strokes one slot's polyline in red, leaving out rows of columns already red in the image.
    void StrokeSlot(QPainter& painter, const QPolygonF& points);

    // Widens the red rows known in device columns `from` to `to` to what the image now holds near rows `top` to `bottom`.
    void LearnRedRows(int from, int to, int top, int bottom);

    using RedRows = detail::RedRows;

    // One frame (no points) or slot polyline, as a range of m_strokePoints.
    struct Stroke {
        qsizetype begin = 0, end = 0;
        bool frame = false;
    };

    PlotGeometry m_geometry;
    QImage m_image;
    QString m_readout;
    QPoint m_cursor;
    bool m_cursorShown = false;
    std::vector<Stroke> m_strokes;
    QList<QPointF> m_strokePoints;
    bool m_strokesLost = false;
    std::vector<QPolygonF> m_overlay; // painted in paintEvent, never into m_image
    std::vector<QPointF> m_measured;  // likewise
    QString m_measuredLegend;
    PlotView m_view;
    PlotDecoration m_decoration;
    mutable QImage m_shown;           // ShownImage(), painted again only after a change, for the overlay or the view
    mutable bool m_shownStale = true;
    std::optional<QPointF> m_press;   // where a left button went down, until it is released
    QPointF m_dragAt;                 // where the drag moved the view last
    bool m_dragging = false;
    std::vector<RedRows> m_redRows;   // one per device column; forgotten whenever anything else paints the image
};

} // namespace rlc
