#pragma once

#include <QPolygonF>
#include <QSizeF>

#include <cstdint>
#include <span>
#include <vector>

namespace rlc {

/// The plot area as the drawing sees it: its size inside the border, in logical pixels, and the device pixel ratio.
struct PlotGeometry {
    QSizeF size;
    qreal devicePixelRatio = 1.0;
};

/// Maps plot units (x 0 to 100 rightwards, y 0 to 100 upwards) onto the pixel centres of the plot area.
QPointF UserToPixel(QPointF user, const PlotGeometry& geometry);

/// Maps a pixel position of the plot area back to plot units.
QPointF PixelToUser(QPointF pixel, const PlotGeometry& geometry);

/// Returns the polyline of period slot k in pixels: samples 1 to N + 1 of `iserie` scaled so `peak` reaches 40 units.
/// Where the slot has more samples than pixel columns, each column keeps its first, lowest, highest and last point.
QPolygonF SlotPolyline(std::span<const double> iserie, std::int32_t N, std::int32_t NP, std::int32_t k, double peak,
                       const PlotGeometry& geometry, bool reduce = true);

/// Returns the polylines of a steady-state graph, in pixels: the period in `iserie` drawn in each of the NP slots,
/// all scaled by `peak`. Where the slots hold more samples than pixel columns they come as one polyline across the
/// area in which each column keeps its first, lowest, highest and last point, so its length does not grow with NP.
std::vector<QPolygonF> SteadyStatePolylines(std::span<const double> iserie, std::int32_t N, std::int32_t NP,
                                            double peak, const PlotGeometry& geometry);

} // namespace rlc
