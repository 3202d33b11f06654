/*
 * Shows the plot and turns mouse, wheel and keys into signals. Slots and frames are painted at
 * once into m_image and also recorded as strokes, so that PaintStrokes can repeat them on another
 * painter. The overlay and the decoration of the current view are kept apart from that image;
 * ShownImage lays them over a copy, and paintEvent reuses the result until m_shownStale says that
 * something changed. The keyboard cursor, once shown, is painted on top. Pixel positions count
 * from the corner of contentsRect and become plot units through viewGeometry, which holds the
 * zoomed window.
 */
#include "plot_area.h"

#include "accessibility.h"
#include "controls.h"
#include "fault.h"
#include "memory_guard.h"
#include "plot_scale.h"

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
constexpr float kTickTop = kRight;      // vertical-axis ticks from here down in steps
constexpr float kTickStep = static_cast<float>(kVerticalTickStep);
constexpr float kTickBottom = 1.0F;     // no tick below this height
constexpr float kVerticalTickLength = 0.2F;
constexpr float kTimeTick = static_cast<float>(kTimeTickStep);
constexpr float kTimeTickLength = 0.5F;
constexpr float kAxis = static_cast<float>(kZeroAxis);

// Frame coordinates are single precision, as every drawing coordinate in plot units is.
void DrawUserLine(QPainter& painter, const PlotGeometry& geometry, float x1, float y1, float x2, float y2)
{
    const auto pixel = [&geometry](float x, float y) {
        return UserToPixel(QPointF(static_cast<qreal>(x), static_cast<qreal>(y)), geometry);
    };
    painter.drawLine(pixel(x1, y1), pixel(x2, y2));
}

void DrawVerticalTicks(QPainter& painter, const PlotGeometry& geometry)
{
    // The heights come from repeated subtraction in float, so rounding adds up and can decide
    // whether a tick right at the bound is drawn; another type or step order can change the ticks.
    for (float y = kTickTop; y >= kTickBottom; y -= kTickStep)
        DrawUserLine(painter, geometry, 0.0F, y, kVerticalTickLength, y);
}

void DrawTimeTicks(QPainter& painter, const PlotGeometry& geometry)
{
    for (float x = 0.0F; x <= kRight; x += kTimeTick)
        DrawUserLine(painter, geometry, x, 0.0F, x, kTimeTickLength);
}

void DrawZeroAxis(QPainter& painter, const PlotGeometry& geometry)
{
    painter.setPen(QPen(kRed, 1.0));
    DrawUserLine(painter, geometry, 0.0F, kAxis, kRight, kAxis);
}

void DrawFrameLines(QPainter& painter, const PlotGeometry& geometry)
{
    // The ticks use the pen the caller has set. The zero axis comes last because it leaves a red
    // pen behind.
    DrawVerticalTicks(painter, geometry);
    DrawTimeTicks(painter, geometry);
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
    // The image is sized in device pixels and then told its ratio, so painting on it still uses
    // logical ones: 200 logical pixels at a ratio of 2 are 400 in the image.
    m_image = QImage(contentsRect().size() * ratio, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(kPlotBackground);
    const QPointF start = UserToPixel(kCursorStart, m_geometry);
    m_cursor = {static_cast<int>(std::floor(start.x())), static_cast<int>(std::floor(start.y()))};
}

// Runs draw on the retained image with a freshly prepared painter. The inner block ends that
// painter before the composed picture is marked stale and a repaint is asked for.
template <class Draw>
void PlotArea::Paint(const Draw& draw)
{
    {
        QPainter painter(&m_image);
        PreparePainter(painter, palette().color(QPalette::ButtonText));
        draw(painter);
    }
    m_shownStale = true;
    update();
}

void PlotArea::DrawFrame()
{
    Paint([this](QPainter& painter) { DrawFrameLines(painter, m_geometry); });
    // A frame is recorded as a marker with an empty range, begin equal to end; PaintStrokes draws
    // it again from the geometry.
    if (!m_strokesLost)
        m_strokes.push_back({.begin = m_strokePoints.size(), .end = m_strokePoints.size(), .frame = true});
}

// Empties the image and the record of strokes, and lets recording start again after it was given
// up. The overlay and the view's decoration stay as they are.
void PlotArea::Clear()
{
    m_image.fill(kPlotBackground);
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
    Paint([polylines](QPainter& painter) {
        for (const QPolygonF& points : polylines)
            DrawPolyline(painter, points.constData(), points.size());
    });
    for (const QPolygonF& points : polylines)
        KeepStroke(points);
}

// Negative counts are taken as zero, so the cast to unsigned cannot turn them into huge sizes.
std::uint64_t PlotArea::StrokeBytes(std::int64_t points, std::int64_t strokes)
{
    return static_cast<std::uint64_t>(std::max<std::int64_t>(points, 0)) * sizeof(QPointF) +
           static_cast<std::uint64_t>(std::max<std::int64_t>(strokes, 0)) * sizeof(Stroke);
}

// Makes room on top of what is already recorded, so that KeepStroke can append that many points
// without growing the list.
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
    // Growth goes to twice what is needed, so that a long run of slots does not reallocate at each
    // one: 100 points held at a capacity of 100 and 20 new ones need 120, and 240 are reserved.
    // The estimate checked beforehand also covers the list of strokes.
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
    // The range is noted before the points are appended, while the list's size is still the index
    // of the first new one.
    m_strokes.push_back({.begin = m_strokePoints.size(), .end = needed, .frame = false});
    m_strokePoints.append(points);
}

// Returns false once the strokes were given up, with just the background painted; the caller then
// needs another source for the drawing, such as the image.
bool PlotArea::PaintStrokes(QPainter& painter) const
{
    painter.fillRect(QRectF(QPointF(0, 0), m_geometry.size), kPlotBackground);
    if (m_strokesLost)
        return false;
    PreparePainter(painter, palette().color(QPalette::ButtonText));
    const QPen pen = painter.pen();
    for (const Stroke& stroke : m_strokes) {
        // Both kinds of stroke leave a red pen, and a later frame's ticks need the button-text one
        // back.
        painter.setPen(pen);
        if (stroke.frame)
            DrawFrameLines(painter, m_geometry);
        else
            DrawPolyline(painter, m_strokePoints.constData() + stroke.begin, stroke.end - stroke.begin);
    }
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
}

// The view and its decoration have to belong together: pointer positions are converted with the
// view's window, while the decoration is what is seen.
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
    // A decoration that replaces the image fills the background and would cover the overlay, so
    // the overlay is painted just over the retained drawing.
    if (overlayShown() && !m_decoration.replacesImage)
        PaintOverlay(painter);
    if (!m_decoration.empty())
        PaintDecoration(painter, m_decoration, m_geometry.size, palette().color(QPalette::ButtonText), font(),
                        axisNumbers);
}

QImage PlotArea::ShownImage(bool axisNumbers) const
{
    // Works on a copy, because later slots are still painted into m_image and must not land on top
    // of the overlay.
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
    // The halo goes first and is two pixels wider, so one pixel of it shows on either side of the
    // cursor, and it also fills the gaps between the dashes.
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
    if (overlayShown() || !m_decoration.empty()) {
        // A view of many lines takes long to paint: it is painted once a change, and copied by every repaint.
        if (m_shownStale || m_shown.size() != m_image.size()) {
            m_shown = ShownImage();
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
        // Movement below the start distance may still be a click. The drag then begins at the
        // press, so nothing is lost: with a distance of 10, a press at (50, 50) and a move to (58,
        // 53) add up to 11 and emit (8, 3); going on to (60, 53) emits (2, 0).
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
    // Both tests are needed: a drag that comes back to its start is no click, and neither is a
    // distant release with no move event before it.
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
    // With Shift, a width of 400 gives steps of 40; the lower bound of 1 keeps the cursor moving
    // in an area under ten pixels wide.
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
        // Places the cursor where a click on that pixel would, with Shift passed on in the same
        // way.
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
    // An unchanged text is dropped, so that NotifyValueChanged is not called again for the same
    // value.
    if (text == m_readout)
        return;
    m_readout = text;
    NotifyValueChanged(*this, text);
}

} // namespace rlc
