#pragma once

#include <QImage>
#include <QPolygonF>

#include <vector>

namespace rlc::testing_support {

/// Strokes the polylines into `image` in red, one pixel wide and unantialiased, as the plot area draws a slot.
void StrokeRed(QImage& image, const std::vector<QPolygonF>& polylines);

} // namespace rlc::testing_support
