/*
 * Passes a drawn graph's parameters, dt, kind and peaks to the view library, which computes the
 * exact current, and turns the polylines it returns into Qt polygons ready to paint.
 */
#include "plot/exact_overlay.h"
#include "view/plot_tools.h"

#include <utility>

namespace rlc {

void SampleExactCurrent(const ExactSolution& exact, const GraphDescription& graph, std::int32_t k,
                        std::span<double> iserie)
{
    rlc::SampleExactCurrent(exact, graph.kind == GraphKind::Transient, graph.dt, graph.parameters.N, k, iserie);
}

std::vector<QPolygonF> ExactPolylines(const DrawnGraph& drawn, const PlotGeometry& geometry, std::int32_t fromSlot)
{
    const GraphDescription& graph = drawn.description;
    const TraceGeometry traced{.width = geometry.size.width(), .height = geometry.size.height(),
                               .devicePixelRatio = geometry.devicePixelRatio, .view = geometry.view};
    std::vector<QPolygonF> polygons;
    // The slots' own peaks go along so that the exact curve shares the red trace's scale. Polygons
    // keep the order they are returned in, but their index is no slot number, as a slot may give
    // none.
    for (const Polyline& points : ExactSlotPolylines(graph.parameters, graph.dt, graph.kind == GraphKind::Transient,
                                                     drawn.slotPeaks, traced, fromSlot)) {
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(points.size()));
        for (const PlotPoint& point : points)
            polygon.append(QPointF(point.x, point.y));
        polygons.push_back(std::move(polygon));
    }
    return polygons;
}

} // namespace rlc
