#pragma once

// The plot area's geometry as the windows draw it, in Qt's points: the view library's mapping with the device pixel
// ratio beside it.

#include "view/plot_mapping.h"

#include <QPointF>
#include <QSizeF>

namespace rlc {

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
