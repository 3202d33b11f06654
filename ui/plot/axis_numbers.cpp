/*
 * Draws a plot area's axis numbers on a widget laid over the area's parent. Follow matches the
 * widget's visibility and size to the area's view, and each paint computes Layout afresh from the
 * area's current geometry and decoration, so no positions are stored that could go stale. The area
 * is held by reference and must outlive this widget.
 */
#include "plot/axis_numbers.h"

#include "plot/plot_area.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace rlc {

AxisNumbers::AxisNumbers(const PlotArea& area)
    : QWidget(area.parentWidget()), m_area(area)
{
    setObjectName(QStringLiteral("AxisNumbers"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFont(area.font());
    setAccessibleName(tr("Numeri degli assi del grafico"));
    hide();
}

QMargins AxisNumbers::Room(const QFont& font)
{
    const AxisNumbersRoom room = NumberedAxesRoom(QtTextMetrics(QFontMetricsF(font)));
    return {room.left, 0, 0, room.bottom};
}

AxisMarksLayout AxisNumbers::Layout() const
{
    const QRect inside = m_area.contentsRect();
    // The drawing lies inside the area's border, and its corner is moved to the parent's
    // coordinates, which are also this widget's since it covers the parent from (0, 0). With the
    // area at (50, 10) and a border of 2, the drawing starts at (52, 12).
    const QRect plot(m_area.mapTo(parentWidget(), inside.topLeft()), inside.size());
    const PlotDecoration& decoration = m_area.decoration();
    const int frame = inside.left(); // the border's width, the same on every side
    return LayOutAxisMarks(plot, m_area.plotGeometry(), DecorationMarks(decoration, m_area.plotGeometry()),
                           QFontMetricsF(font()), frame, decoration.timeStep > 0.0, decoration.currentStep > 0.0);
}

void AxisNumbers::Follow()
{
    const bool shown = m_area.view().numberedAxes;
    if (shown) {
        // The parent's size is read at this moment, so Follow has to run again after the parent is
        // resized.
        setGeometry(parentWidget()->rect());
        lower();
    }
    setVisible(shown);
    update();
}

void AxisNumbers::paintEvent(QPaintEvent*)
{
    const AxisMarksLayout layout = Layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
    for (const QLineF& tick : layout.outerTicks)
        painter.drawLine(tick);
    for (const auto& [box, text] : layout.marks)
        painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
}

} // namespace rlc
