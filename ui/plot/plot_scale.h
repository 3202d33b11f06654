#pragma once

// The plot area's geometry as the windows draw it, in Qt's points: the view library's mapping with the device pixel
// ratio beside it.

#include "view/plot_mapping.h"

#include <QPointF>
#include <QSizeF>

namespace rlc {

/// Calls `tick`(x1, y1, x2, y2) with each tick of the retained frame in plot units: down the vertical axis from the top
/// edge to height 1, then along the time axis from the left edge to the right, stepped in single precision as the
/// frame steps them. Every coordinate is a float's value, or the double nearest one (the lengths), so the retained
/// frame takes them as floats and the view as doubles.
template <class Tick>
void ForEachFrameTick(const Tick& tick)
{
    constexpr double kVerticalTickLength = 0.2;
    constexpr double kTimeTickLength = 0.5;
    for (float y = static_cast<float>(kFullScale); y >= 1.0F; y -= static_cast<float>(kVerticalTickStep))
        tick(0.0, static_cast<double>(y), kVerticalTickLength, static_cast<double>(y));
    for (float x = 0.0F; x <= static_cast<float>(kFullScale); x += static_cast<float>(kTimeTickStep))
        tick(static_cast<double>(x), 0.0, static_cast<double>(x), kTimeTickLength);
}

/// The plot area as the drawing sees it: its size inside the border, in logical pixels, the device pixel ratio, and
/// the window of plot units it spans (the whole plot for the retained drawing).
struct PlotGeometry {
    QSizeF size;
    qreal devicePixelRatio = 1.0;
    ViewWindow view{};
};

/// Maps plot units (x rightwards, y upwards) onto the pixel centres of the plot area, the view's edges on its edges.
QPointF UserToPixel(QPointF user, const PlotGeometry& geometry);

/// Returns UserToPixel's abscissa of plot abscissa x, which does not depend on the height.
qreal UserToPixelX(qreal x, const PlotGeometry& geometry);

/// Returns UserToPixel's ordinate of plot ordinate y, which does not depend on the abscissa.
qreal UserToPixelY(qreal y, const PlotGeometry& geometry);

/// Maps a pixel position of the plot area back to plot units.
QPointF PixelToUser(QPointF pixel, const PlotGeometry& geometry);

} // namespace rlc
