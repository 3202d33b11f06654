#pragma once

// The slots' polylines in Qt's points, from the view library's reduction, and the joining of narrow kept strokes.

#include "plot/plot_scale.h"
#include "view/trace_reduction.h" // SlotsInView

#include <QPolygonF>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace rlc {

/// Returns the polyline of period slot k in pixels: samples 1 to N + 1 of `iserie` scaled so `peak` reaches 40 units.
/// Where the slot has more samples than pixel columns, each column keeps its first, lowest, highest and last point.
QPolygonF SlotPolyline(std::span<const double> iserie, const PlotScale& scale, std::int32_t k, double peak,
                       const PlotGeometry& geometry, bool reduce = true);

/// What every slot that holds one period's samples with one peak draws alike where the slot falls in one pixel column:
/// its first, lowest, highest and last sample (none twice), each one's offset in the slot and its height in pixels.
struct OneColumnPeriod {
    int count = 0; // 0 where the period has two samples or fewer, which are never reduced
    std::int64_t samples[4] = {};
    double offsets[4] = {};
    qreal heights[4] = {};
};

/// Returns what slots holding the period in `iserie` scaled by `peak` draw where they fall in one pixel column.
OneColumnPeriod FindOneColumnPeriod(std::span<const double> iserie, const PlotScale& scale, double peak,
                                    const PlotGeometry& geometry);

class ColumnReduction;

/// Adds to `into` the points SlotPolyline gives slot k, leaving it bit for bit as adding them one by one would, where
/// the slot holds `period` and falls in one pixel column, without a scan; returns false, adding nothing, for a slot
/// that is not so (SlotPolyline then gives it).
bool AddOneColumnSlot(const OneColumnPeriod& period, const PlotScale& scale, std::int32_t k,
                      const PlotGeometry& geometry, ColumnReduction& into);

/// Returns the polylines of a steady-state graph, in pixels: the period in `iserie` drawn in each of the NP slots,
/// all scaled by `peak`. Where the slots hold more samples than pixel columns they come as one polyline across the
/// area in which each column keeps its first, lowest, highest and last point, so its length does not grow with NP.
std::vector<QPolygonF> SteadyStatePolylines(std::span<const double> iserie, const PlotScale& scale, double peak,
                                            const PlotGeometry& geometry);

/// Returns the part of slot k's polyline inside the geometry's view, with the sample either side, reduced per pixel
/// column as SlotPolyline reduces it; `values` may be any of the four buffers, scaled so `peak` reaches 40 units.
QPolygonF SlotViewPolyline(std::span<const double> values, const PlotScale& scale, std::int32_t k, double peak,
                           const PlotGeometry& geometry);

/// Returns SteadyStatePolylines of `values` for the samples inside the geometry's view, reduced alike.
std::vector<QPolygonF> SteadyStateViewPolylines(std::span<const double> values, const PlotScale& scale, double peak,
                                                const PlotGeometry& geometry);

/// Reduces points in pixels, added in order, as SlotPolyline reduces a slot: each run of them in one device pixel
/// column keeps its first, lowest, highest and last point.
class ColumnReduction {
public:
    /// Starts an empty polyline for a drawing of `devicePixelRatio` device pixels to a pixel.
    explicit ColumnReduction(qreal devicePixelRatio);

    /// Adds the next point.
    void Add(QPointF point);

    /// Tells whether adding `point` would open a column or keep it as its column's lowest or highest, rather than
    /// only count it, to be replaced as the last point by the next one.
    bool Keeps(QPointF point) const;

    /// Adds points from `first` to `last` with `heights` (first's and last's among them) as Add would add them one by
    /// one, where all fall in the open column and none is lower or higher than its lowest and highest: only the last
    /// point and the count change. Returns false, adding nothing, where they do not.
    bool AddInside(QPointF first, QPointF last, std::span<const qreal> heights);

    /// Returns the polyline of the points added so far, and starts again with none.
    QPolygonF Take();

private:
    void CloseColumn();

    qreal m_ratio;
    QPolygonF m_points;
    bool m_open = false; // whether a column has points not yet in m_points
    std::int64_t m_column = 0;
    std::int64_t m_count = 0;          // points added to the open column
    std::int64_t m_lowAt = 0, m_highAt = 0; // their indices in the open column, the first on ties
    QPointF m_first, m_low, m_high, m_last;
};

/// Tells whether `count` points (at least two) end at most one device pixel column right of where they start, so that
/// a run of such polylines drawn as one ColumnReduction of their points moves no pixel by more than one.
bool NarrowPolyline(const QPointF* points, qsizetype count, qreal devicePixelRatio);

/// Returns `polylines` with each run of narrow ones (NarrowPolyline) joined into one polyline reduced per column.
std::vector<QPolygonF> JoinNarrowPolylines(const std::vector<QPolygonF>& polylines, qreal devicePixelRatio);

/// Returns at most how many points the SlotPolyline calls of all NP slots of a transient graph hold together.
std::int64_t TransientPointsBound(const PlotScale& scale, const PlotGeometry& geometry);

/// Returns at most how many points SteadyStatePolylines hold together.
std::int64_t SteadyStatePointsBound(const PlotScale& scale, const PlotGeometry& geometry);

} // namespace rlc
