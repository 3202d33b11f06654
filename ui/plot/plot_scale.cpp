#include "plot/plot_scale.h"

namespace rlc {

QPointF UserToPixel(QPointF user, const PlotGeometry& geometry)
{
    const PlotPoint p = UserToPixel({user.x(), user.y()}, geometry.size.width(), geometry.size.height(), geometry.view);
    return {p.x, p.y};
}

QPointF PixelToUser(QPointF pixel, const PlotGeometry& geometry)
{
    const PlotPoint p = PixelToUser({pixel.x(), pixel.y()}, geometry.size.width(), geometry.size.height(), geometry.view);
    return {p.x, p.y};
}

} // namespace rlc
