#include "plot_area.h"

#include "controls.h"
#include "plot_scale.h"

#include <QMouseEvent>
#include <QPainter>

namespace rlc {

namespace {

constexpr QColor kPlotBackground(255, 255, 192);
constexpr QColor kRed(255, 0, 0);

constexpr float kTickTop = 100.0F;      // vertical-axis ticks from here down in steps
constexpr float kTickStep = 5.0F;
constexpr float kTickBottom = 1.0F;     // no tick below this height
constexpr float kVerticalTickLength = 0.2F;
constexpr float kTimeTickStep = 25.0F;
constexpr float kTimeTickLength = 0.5F;
constexpr float kRight = static_cast<float>(kFullScale);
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
    for (float y = kTickTop; y >= kTickBottom; y -= kTickStep)
        DrawUserLine(painter, geometry, 0.0F, y, kVerticalTickLength, y);
}

void DrawTimeTicks(QPainter& painter, const PlotGeometry& geometry)
{
    for (float x = 0.0F; x <= kRight; x += kTimeTickStep)
        DrawUserLine(painter, geometry, x, 0.0F, x, kTimeTickLength);
}

void DrawZeroAxis(QPainter& painter, const PlotGeometry& geometry)
{
    painter.setPen(QPen(kRed, 1.0));
    DrawUserLine(painter, geometry, 0.0F, kAxis, kRight, kAxis);
}

void DrawPolyline(QPainter& painter, const QPolygonF& points)
{
    painter.setPen(QPen(kRed, 1.0));
    painter.drawPolyline(points);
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
}

template <class Draw>
void PlotArea::Paint(const Draw& draw)
{
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(palette().color(QPalette::ButtonText), 1.0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        draw(painter);
    }
    update();
}

void PlotArea::DrawFrame()
{
    Paint([this](QPainter& painter) {
        DrawVerticalTicks(painter, m_geometry);
        DrawTimeTicks(painter, m_geometry);
        DrawZeroAxis(painter, m_geometry);
    });
}

void PlotArea::DrawSlot(const QPolygonF& points)
{
    Paint([&points](QPainter& painter) { DrawPolyline(painter, points); });
}

void PlotArea::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), m_image);
}

void PlotArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF user = PixelToUser(event->position() - contentsRect().topLeft(), m_geometry);
    emit pointerMoved(static_cast<float>(user.x()), static_cast<float>(user.y()), event->globalPosition().toPoint());
}

} // namespace rlc
