/*
 * Draws each polyline with one red pen, whose cosmetic width stays one pixel under any transform
 * of the painter.
 */
#include "red_strokes.h"

#include <QPainter>
#include <QPen>

namespace rlc::testing_support {

void StrokeRed(QImage& image, const std::vector<QPolygonF>& polylines)
{
    QPainter painter(&image);
    QPen pen(Qt::red, 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (const QPolygonF& points : polylines)
        painter.drawPolyline(points);
}

} // namespace rlc::testing_support
