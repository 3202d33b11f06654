#include "plot/plot_area.h"

#include "widgets/accessibility.h"
#include "widgets/controls.h"
#include "core/fault.h"
#include "core/memory_guard.h"
#include "plot/plot_scale.h"
#include "plot/trace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rlc {

namespace {

constexpr QColor kPlotBackground(255, 255, 192);
constexpr QColor kRed(255, 0, 0);
constexpr QColor kCursor(0, 0, 160); // dark blue, so the cursor is never taken for the red trace or axis
constexpr QColor kCursorHalo(255, 255, 255);
constexpr qreal kCursorWidth = 2.0;
constexpr qreal kCursorHaloWidth = 4.0;
constexpr QPointF kCursorStart(50.0, 75.0); // plot units: off the zero axis and the border, in the middle of the width
constexpr qreal kExactDash = 4.0;      // pixels drawn, then as many left out
constexpr int kCursorStepsAcross = 10; // Shift moves the cursor by this fraction of the width or height

constexpr float kRight = static_cast<float>(kFullScale);
constexpr float kAxis = static_cast<float>(kZeroAxis);

constexpr QRgb kRedPixel = 0xffff0000;  // kRed as the RGB32 image holds it
constexpr int kStrokeReach = 2;         // device pixels past its points' bounding box a one-pixel stroke may fill
constexpr int kLeastKnownRows = 8;      // fewer red rows known than this save less than the strokes they cost

// Frame coordinates are single precision, as every drawing coordinate in plot units is.
void DrawUserLine(QPainter& painter, const PlotGeometry& geometry, float x1, float y1, float x2, float y2)
{
    const auto pixel = [&geometry](float x, float y) {
        return UserToPixel(QPointF(static_cast<qreal>(x), static_cast<qreal>(y)), geometry);
    };
    painter.drawLine(pixel(x1, y1), pixel(x2, y2));
}

void DrawZeroAxis(QPainter& painter, const PlotGeometry& geometry)
{
    painter.setPen(QPen(kRed, 1.0));
    DrawUserLine(painter, geometry, 0.0F, kAxis, kRight, kAxis);
}

void DrawFrameLines(QPainter& painter, const PlotGeometry& geometry)
{
    ForEachFrameTick([&](double x1, double y1, double x2, double y2) {
        DrawUserLine(painter, geometry, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                     static_cast<float>(y2));
    });
    DrawZeroAxis(painter, geometry);
}

void DrawPolyline(QPainter& painter, const QPointF* points, qsizetype count)
{
    painter.setPen(QPen(kRed, 1.0));
    painter.drawPolyline(points, static_cast<int>(count));
}

// Unantialiased, with one-pixel lines in the button-text colour, as every stroke starts.
void PreparePainter(QPainter& painter, const QColor& buttonText)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(buttonText, 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
}

} // namespace

PlotArea::PlotArea(QSize outerSize, QWidget* parent)
    : QFrame(parent)
{
    MakeSunkenPicture(*this);
    setMouseTracking(true);
    resize(outerSize);
    const qreal ratio = devicePixelRatioF();
    m_geometry = {QSizeF(contentsRect().size()), ratio};
    m_image = QImage(contentsRect().size() * ratio, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(kPlotBackground);
    m_redRows.assign(static_cast<std::size_t>(m_image.width()), RedRows{});
    const QPointF start = UserToPixel(kCursorStart, m_geometry);
    m_cursor = {static_cast<int>(std::floor(start.x())), static_cast<int>(std::floor(start.y()))};
}

template <class Draw>
void PlotArea::Paint(const Draw& draw)
{
    {
        QPainter painter(&m_image);
        PreparePainter(painter, palette().color(QPalette::ButtonText));
        draw(painter);
    }
    // Anything but a red slot may paint over red pixels.
    std::fill(m_redRows.begin(), m_redRows.end(), RedRows{});
    m_shownStale = true;
    update();
}

void PlotArea::DrawFrame()
{
    Paint([this](QPainter& painter) { DrawFrameLines(painter, m_geometry); });
    if (!m_strokesLost)
        m_strokes.push_back({.begin = m_strokePoints.size(), .end = m_strokePoints.size(), .frame = true});
}

void PlotArea::Clear()
{
    m_image.fill(kPlotBackground);
    std::fill(m_redRows.begin(), m_redRows.end(), RedRows{}); // nothing is red any more
    m_strokes = {};
    m_strokePoints = {};
    m_strokesLost = false;
    m_shownStale = true;
    update();
}

void PlotArea::DrawSlot(const QPolygonF& points) { DrawSlots({&points, 1}); }

void PlotArea::DrawSlots(std::span<const QPolygonF> polylines)
{
    if (polylines.empty())
        return;
    {
        QPainter painter(&m_image);
        PreparePainter(painter, palette().color(QPalette::ButtonText));
        for (const QPolygonF& points : polylines)
            StrokeSlot(painter, points);
    }
    m_shownStale = true;
    update();
    for (const QPolygonF& points : polylines)
        KeepStroke(points);
}

// Red over red changes no pixel, so the stroke is clipped to what lies outside the rows known red in every column it
// reaches: the pixels it fills there are the ones the whole stroke fills, since a clip rectangle only leaves pixels out.
void PlotArea::StrokeSlot(QPainter& painter, const QPolygonF& points)
{
    const int width = m_image.width(), height = m_image.height();
    const QRectF box = points.boundingRect();
    // Only one device pixel to a pixel makes the pen a one-pixel line, whose rows cost more than the extra clipped
    // strokes; a wider pen is cheaper drawn whole, and a stroke near or past the edges goes unclipped.
    if (m_image.devicePixelRatio() != 1.0 || points.size() < 2 ||
        !(box.left() >= 0.0 && box.top() >= 0.0 && box.right() < width && box.bottom() < height)) {
        DrawPolyline(painter, points.constData(), points.size());
        return;
    }
    const int c0 = static_cast<int>(box.left()), c1 = static_cast<int>(box.right());
    const int r0 = static_cast<int>(box.top()), r1 = static_cast<int>(box.bottom());
    const int from = std::max(0, c0 - kStrokeReach), to = std::min(width - 1, c1 + kStrokeReach);
    const int top = std::max(0, r0 - kStrokeReach), bottom = std::min(height - 1, r1 + kStrokeReach);
    const auto bandOver = [this, height](int first, int last) {
        RedRows band{.top = 0, .bottom = height - 1};
        for (int c = first; c <= last; ++c) {
            band.top = std::max(band.top, m_redRows[static_cast<std::size_t>(c)].top);
            band.bottom = std::min(band.bottom, m_redRows[static_cast<std::size_t>(c)].bottom);
        }
        return band;
    };
    // The columns to the right are usually the ones still to come: without them the band is often much wider.
    int right = to;
    RedRows band = bandOver(from, right);
    if (band.bottom - band.top + 1 < kLeastKnownRows) {
        right = c1;
        band = bandOver(from, right);
    }
    if (band.bottom - band.top + 1 < kLeastKnownRows) {
        DrawPolyline(painter, points.constData(), points.size());
    } else {
        // Where the stroke may reach outside the band's rows and columns, as rectangles that may overlap; it reaches
        // no column left of `from`.
        QRect outside[3];
        int count = 0;
        if (top < band.top)
            outside[count++] = QRect(0, 0, width, band.top);
        if (bottom > band.bottom)
            outside[count++] = QRect(0, band.bottom + 1, width, height - band.bottom - 1);
        if (to > right)
            outside[count++] = QRect(right + 1, 0, width - right - 1, height);
        for (int k = 0; k < count; ++k) {
            painter.setClipRect(outside[k]);
            DrawPolyline(painter, points.constData(), points.size());
        }
        painter.setClipping(false);
    }
    LearnRedRows(c0, c1, top, bottom);
    LearnRedRows(from, to, 0, -1);
}

namespace detail {

void LearnRedRows(const QImage& image, std::span<RedRows> rows, int from, int to, int top, int bottom)
{
    const int height = image.height();
    const uchar* const bits = image.constBits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const auto row = [bits, bytesPerLine](int y) {
        return reinterpret_cast<const QRgb*>(bits + static_cast<qsizetype>(y) * bytesPerLine);
    };
    // Columns with nothing known yet take the longest red run where the stroke went, the first of equal ones; the rows
    // are read one scan line at a time, each column keeping the run it is in.
    struct Search {
        int column, start;
    };
    std::vector<Search> unknown;
    for (int c = from; c <= to; ++c)
        if (const RedRows& known = rows[static_cast<std::size_t>(c)]; known.top > known.bottom)
            unknown.push_back({c, -1});
    const auto closeRun = [rows](Search& search, int end) {
        RedRows& known = rows[static_cast<std::size_t>(search.column)];
        if (end - search.start > known.bottom - known.top)
            known = {.top = search.start, .bottom = end};
        search.start = -1;
    };
    if (!unknown.empty()) {
        for (int y = top; y <= bottom; ++y) {
            const QRgb* const line = row(y);
            for (Search& search : unknown) {
                if (line[search.column] == kRedPixel) {
                    if (search.start < 0)
                        search.start = y;
                } else if (search.start >= 0) {
                    closeRun(search, y - 1);
                }
            }
        }
        for (Search& search : unknown)
            if (search.start >= 0)
                closeRun(search, bottom);
    }
    // Then every known run grows up and down over the whole height while the pixels stay red: a few rows each.
    for (int c = from; c <= to; ++c) {
        RedRows& known = rows[static_cast<std::size_t>(c)];
        if (known.top > known.bottom)
            continue;
        while (known.top > 0 && row(known.top - 1)[c] == kRedPixel)
            --known.top;
        while (known.bottom < height - 1 && row(known.bottom + 1)[c] == kRedPixel)
            ++known.bottom;
    }
}

} // namespace detail

void PlotArea::LearnRedRows(int from, int to, int top, int bottom)
{
    detail::LearnRedRows(m_image, m_redRows, from, to, top, bottom);
}

std::uint64_t PlotArea::StrokeBytes(std::int64_t points, std::int64_t strokes)
{
    return static_cast<std::uint64_t>(std::max<std::int64_t>(points, 0)) * sizeof(QPointF) +
           static_cast<std::uint64_t>(std::max<std::int64_t>(strokes, 0)) * sizeof(Stroke);
}

void PlotArea::ReserveStrokes(std::int64_t points, std::int64_t strokes)
{
    if (m_strokesLost)
        return;
    m_strokePoints.reserve(m_strokePoints.size() + static_cast<qsizetype>(std::max<std::int64_t>(points, 0)));
    m_strokes.reserve(m_strokes.size() + static_cast<std::size_t>(std::max<std::int64_t>(strokes, 0)));
}

void PlotArea::KeepStroke(const QPolygonF& points)
{
    if (m_strokesLost)
        return;
    const qsizetype needed = m_strokePoints.size() + points.size();
    if (needed > m_strokePoints.capacity()) {
        const auto grown = static_cast<std::uint64_t>(2 * needed) * sizeof(QPointF) +
                           (m_strokes.size() + 1) * 2 * sizeof(Stroke);
        try {
            CheckMemory(grown, "per le linee del disegno");
            m_strokePoints.reserve(2 * needed);
        } catch (const Fault&) {
            // The retained image still shows everything: only the vector copy of the drawing is given up.
            m_strokesLost = true;
            m_strokes = {};
            m_strokePoints = {};
            return;
        }
    }
    m_strokes.push_back({.begin = m_strokePoints.size(), .end = needed, .frame = false});
    m_strokePoints.append(points);
}

bool PlotArea::PaintStrokes(QPainter& painter, bool joinNarrowSlots) const
{
    painter.fillRect(QRectF(QPointF(0, 0), m_geometry.size), kPlotBackground);
    if (m_strokesLost)
        return false;
    PreparePainter(painter, palette().color(QPalette::ButtonText));
    const QPen pen = painter.pen();
    const qreal ratio = m_geometry.devicePixelRatio;
    const auto narrow = [&](const Stroke& stroke) {
        return joinNarrowSlots && !stroke.frame &&
               NarrowPolyline(m_strokePoints.constData() + stroke.begin, stroke.end - stroke.begin, ratio);
    };
    ColumnReduction joined(ratio);
    std::size_t pending = 0; // narrow slots in `joined` not painted yet
    const auto paintJoined = [&] {
        const QPolygonF points = joined.Take();
        if (pending > 0)
            DrawPolyline(painter, points.constData(), points.size());
        pending = 0;
    };
    for (const Stroke& stroke : m_strokes) {
        if (narrow(stroke)) {
            for (qsizetype p = stroke.begin; p < stroke.end; ++p)
                joined.Add(m_strokePoints[p]);
            ++pending;
            continue;
        }
        paintJoined();
        painter.setPen(pen);
        if (stroke.frame)
            DrawFrameLines(painter, m_geometry);
        else
            DrawPolyline(painter, m_strokePoints.constData() + stroke.begin, stroke.end - stroke.begin);
    }
    paintJoined();
    return true;
}

void PlotArea::SetOverlay(std::vector<QPolygonF> polylines)
{
    m_overlay = std::move(polylines);
    m_shownStale = true;
    update();
}

void PlotArea::PaintOverlay(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(kExactColour, 1.0);
    pen.setCosmetic(true);
    pen.setDashPattern({kExactDash, kExactDash});
    painter.setPen(pen);
    for (const QPolygonF& points : m_overlay)
        painter.drawPolyline(points);
    PaintMeasured(painter, m_geometry);
}

void PlotArea::PaintMeasured(QPainter& painter, const PlotGeometry& geometry) const
{
    if (m_measured.empty())
        return;
    const bool zoomed = !geometry.view.whole();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMeasuredColour);
    for (const QPointF& shown : m_measured) {
        const QPointF point = zoomed ? UserToPixel(PixelToUser(shown, m_geometry), geometry) : shown;
        painter.drawRect(QRectF(point - QPointF(1.5, 1.5), QSizeF(3.0, 3.0)));
    }
    painter.restore();
}

void PlotArea::SetMeasuredPoints(std::vector<QPointF> points, QString legend)
{
    m_measured = std::move(points);
    m_measuredLegend = m_measured.empty() ? QString() : std::move(legend);
    m_shownStale = true;
    update();
}

void PlotArea::SetView(const PlotView& view, PlotDecoration decoration)
{
    m_view = view;
    m_decoration = std::move(decoration);
    m_shownStale = true;
    update();
}

PlotGeometry PlotArea::viewGeometry() const
{
    PlotGeometry geometry = m_geometry;
    geometry.view = m_view.window;
    return geometry;
}

void PlotArea::PaintView(QPainter& painter, bool axisNumbers) const
{
    if ((overlayShown() || measuredShown()) && !m_decoration.replacesImage)
        PaintOverlay(painter);
    if (!m_decoration.empty())
        PaintDecoration(painter, m_decoration, m_geometry.size, palette().color(QPalette::ButtonText), font(),
                        axisNumbers);
    // A view that replaces the drawing (zoomed) draws the exact solution among its own lines, but not the
    // measurements: they go over it, where their times and values fall in it.
    if (m_decoration.replacesImage)
        PaintMeasured(painter, viewGeometry());
}

QImage PlotArea::ShownImage(bool axisNumbers) const
{
    QImage shown = m_image.copy();
    QPainter painter(&shown);
    painter.setClipRect(QRectF(QPointF(0, 0), m_geometry.size));
    PaintView(painter, axisNumbers);
    return shown;
}

void PlotArea::PaintCursor(QPainter& painter) const
{
    const QRect inside = contentsRect();
    // The cross's centre lines run through the cursor's pixel; a pen two wide covers it and the one after.
    const QPointF at = QPointF(inside.topLeft() + m_cursor) + QPointF(1.0, 1.0);
    const QLineF across(QPointF(inside.left(), at.y()), QPointF(inside.right() + 1, at.y()));
    const QLineF down(QPointF(at.x(), inside.top()), QPointF(at.x(), inside.bottom() + 1));
    painter.save();
    painter.setClipRect(inside);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kCursorHalo, kCursorHaloWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(across);
    painter.drawLine(down);
    painter.setPen(QPen(kCursor, kCursorWidth, Qt::DashLine, Qt::FlatCap));
    painter.drawLine(across);
    painter.drawLine(down);
    painter.restore();
}

void PlotArea::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (overlayShown() || measuredShown() || !m_decoration.empty()) {
        // A view of many lines takes long to paint: it is painted once a change, and copied by every repaint.
        // Numbered axes are written round the area (AxisNumbers); a zoomed view without them writes its numbers inside.
        if (m_shownStale || m_shown.size() != m_image.size()) {
            m_shown = ShownImage(!m_view.numberedAxes);
            m_shownStale = false;
        }
        painter.drawImage(contentsRect().topLeft(), m_shown);
    } else {
        painter.drawImage(contentsRect().topLeft(), m_image);
    }
    if (m_cursorShown)
        PaintCursor(painter);
    DrawFocusFrame(*this, painter);
}

void PlotArea::MoveReadout(QPointF pixel, QPoint globalPosition)
{
    const QPointF user = PixelToUser(pixel, viewGeometry());
    emit pointerMoved(static_cast<float>(user.x()), static_cast<float>(user.y()), globalPosition);
}

void PlotArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pixel = event->position() - contentsRect().topLeft();
    if (m_press && (event->buttons() & Qt::LeftButton)) {
        if (!m_dragging && (pixel - *m_press).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_dragAt = *m_press;
        }
        if (m_dragging) {
            emit dragged(pixel - m_dragAt);
            m_dragAt = pixel;
        }
    }
    MoveReadout(pixel, event->globalPosition().toPoint());
}

void PlotArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_press = event->position() - contentsRect().topLeft();
    m_dragging = false;
}

void PlotArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_press) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    const QPointF pixel = event->position() - contentsRect().topLeft();
    const bool click = !m_dragging && (pixel - *m_press).manhattanLength() < QApplication::startDragDistance();
    m_press.reset();
    m_dragging = false;
    if (click)
        emit cursorPlaced(PixelToUser(pixel, viewGeometry()).x(), event->modifiers() & Qt::ShiftModifier);
}

void PlotArea::wheelEvent(QWheelEvent* event)
{
    const QPoint turn = event->angleDelta();
    const int eighths = turn.y() != 0 ? turn.y() : turn.x(); // some desktops turn Shift+wheel into a sideways one
    if (eighths == 0) {
        QFrame::wheelEvent(event);
        return;
    }
    emit wheelTurned(event->position() - contentsRect().topLeft(), eighths, event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

void PlotArea::keyPressEvent(QKeyEvent* event)
{
    const QSize inside = contentsRect().size();
    const bool coarse = event->modifiers() & Qt::ShiftModifier;
    const int across = coarse ? std::max(1, inside.width() / kCursorStepsAcross) : 1;
    const int down = coarse ? std::max(1, inside.height() / kCursorStepsAcross) : 1;
    QPoint cursor = m_cursor;
    switch (event->key()) {
    case Qt::Key_Left: cursor.rx() -= across; break;
    case Qt::Key_Right: cursor.rx() += across; break;
    case Qt::Key_Up: cursor.ry() -= down; break;
    case Qt::Key_Down: cursor.ry() += down; break;
    case Qt::Key_Home: cursor.setX(0); break;
    case Qt::Key_End: cursor.setX(inside.width() - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit cursorPlaced(PixelToUser(m_cursor, viewGeometry()).x(), coarse);
        return;
    default: QFrame::keyPressEvent(event); return;
    }
    m_cursor = {std::clamp(cursor.x(), 0, inside.width() - 1), std::clamp(cursor.y(), 0, inside.height() - 1)};
    m_cursorShown = true;
    window()->setAttribute(Qt::WA_KeyboardFocusChange); // the keyboard is in use here, so its focus is shown
    update();
    MoveReadout(m_cursor, mapToGlobal(contentsRect().topLeft() + m_cursor));
}

void PlotArea::SetReadout(const QString& text)
{
    if (text == m_readout)
        return;
    m_readout = text;
    NotifyValueChanged(*this);
}

} // namespace rlc
