/*
 * Carries points between plot units and logical pixels through the view library's mapping, while
 * the one-axis forms compute the linear map directly.
 */
#include "plot/plot_scale.h"

namespace rlc {

QPointF UserToPixel(QPointF user, const PlotGeometry& geometry)
{
    const PlotPoint p = UserToPixel({user.x(), user.y()}, geometry.size.width(), geometry.size.height(), geometry.view);
    return {p.x, p.y};
}

qreal UserToPixelX(qreal x, const PlotGeometry& geometry)
{
    const ViewWindow& v = geometry.view;
    // With a width of 101 and a view from 0 to 50, x = 25 lands on 25 * 100 / 50 = 50.
    return (x - v.left) * (geometry.size.width() - 1.0) / (v.right - v.left);
}

qreal UserToPixelY(qreal y, const PlotGeometry& geometry)
{
    const ViewWindow& v = geometry.view;
    return (v.top - y) * (geometry.size.height() - 1.0) / (v.top - v.bottom);
}

QPointF PixelToUser(QPointF pixel, const PlotGeometry& geometry)
{
    const PlotPoint p = PixelToUser({pixel.x(), pixel.y()}, geometry.size.width(), geometry.size.height(), geometry.view);
    return {p.x, p.y};
}

} // namespace rlc
