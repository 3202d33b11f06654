/*
 * Gives the view library's slot polylines in Qt's types and reduces long point runs to a few
 * points per device pixel column. Most functions convert the geometry, call the library's overload
 * of the same name and convert the result back. ColumnReduction does the reduction for points
 * arriving one at a time: it gathers an open column and writes it out when a point falls in
 * another column or the polyline is taken. FindOneColumnPeriod and AddOneColumnSlot work as a
 * pair, the first scanning a period once and the second placing that result in each slot narrow
 * enough.
 */
#include "plot/trace.h"

#include "view/trace_reduction.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rlc {

namespace {

// Besides carrying the values over, the changed type is what selects the library's overloads in
// the calls below.
TraceGeometry TraceGeometryOf(const PlotGeometry& g)
{
    return {.width = g.size.width(), .height = g.size.height(), .devicePixelRatio = g.devicePixelRatio, .view = g.view};
}

QPolygonF ToPolygon(const Polyline& points)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const PlotPoint& p : points)
        polygon.append(QPointF(p.x, p.y));
    return polygon;
}

std::vector<QPolygonF> ToPolygons(const std::vector<Polyline>& polylines)
{
    std::vector<QPolygonF> polygons;
    polygons.reserve(polylines.size());
    for (const Polyline& points : polylines)
        polygons.push_back(ToPolygon(points));
    return polygons;
}

} // namespace

ColumnReduction::ColumnReduction(qreal devicePixelRatio) : m_ratio(devicePixelRatio) {}

void ColumnReduction::Add(QPointF point)
{
    // Rounds down rather than towards zero, so that -0.5 falls in column -1 and is not merged with
    // column 0.
    const auto column = static_cast<std::int64_t>(std::floor(point.x() * m_ratio));
    if (m_open && column != m_column)
        CloseColumn();
    if (!m_open) {
        m_open = true;
        m_column = column;
        m_count = 0;
        // The first point stands for the lowest and highest too; the strict comparisons below then
        // keep the earliest point on ties.
        m_first = m_low = m_high = point;
        m_lowAt = m_highAt = 0;
    }
    // Pixel rows grow downwards: the lowest current is the largest y.
    if (point.y() > m_low.y()) {
        m_low = point;
        m_lowAt = m_count;
    }
    if (point.y() < m_high.y()) {
        m_high = point;
        m_highAt = m_count;
    }
    m_last = point;
    ++m_count;
}

bool ColumnReduction::Keeps(QPointF point) const
{
    const auto column = static_cast<std::int64_t>(std::floor(point.x() * m_ratio));
    return !m_open || column != m_column || point.y() > m_low.y() || point.y() < m_high.y();
}

bool ColumnReduction::AddInside(QPointF first, QPointF last, std::span<const qreal> heights)
{
    const auto column = [this](QPointF point) { return static_cast<std::int64_t>(std::floor(point.x() * m_ratio)); };
    // The ends alone are tested for the column, so the caller must know that the points between
    // them lie there as well.
    if (!m_open || column(first) != m_column || column(last) != m_column)
        return false;
    for (const qreal y : heights)
        if (y > m_low.y() || y < m_high.y())
            return false;
    // The first, lowest and highest points stay as they are, and the count must grow by all the
    // heights because CloseColumn takes the last point's index from it.
    m_last = last;
    m_count += static_cast<std::int64_t>(heights.size());
    return true;
}

void ColumnReduction::CloseColumn()
{
    // In the order they came, none twice, as AppendColumnRuns picks them.
    const std::int64_t at[] = {0, std::min(m_lowAt, m_highAt), std::max(m_lowAt, m_highAt), m_count - 1};
    // Lowest and highest go in order of arrival. They share an index only when both are still the
    // first point, so either choice is then the same.
    const QPointF points[] = {m_first, m_lowAt < m_highAt ? m_low : m_high, m_lowAt < m_highAt ? m_high : m_low, m_last};
    std::int64_t previous = -1;
    // Equal indices are neighbours here, so comparing with the previous one is enough: a single
    // point gives 0, 0, 0, 0 and is written once, while five points with the lowest at 3 and the
    // highest at 1 give 0, 1, 3, 4.
    for (int p = 0; p < 4; ++p)
        if (at[p] != previous) {
            m_points.append(points[p]);
            previous = at[p];
        }
    m_open = false;
}

QPolygonF ColumnReduction::Take()
{
    if (m_open)
        CloseColumn();
    // The exchange leaves an empty polygon behind, and with no column open the next Add starts
    // afresh.
    return std::exchange(m_points, {});
}

bool NarrowPolyline(const QPointF* points, qsizetype count, qreal devicePixelRatio)
{
    const auto column = [devicePixelRatio](QPointF point) { return std::floor(point.x() * devicePixelRatio); };
    // At a ratio of 2, a stroke from x = 10.2 to 10.9 runs from column 20 to 21 and is narrow.
    // Only the end points are looked at, so the points are expected to run left to right.
    return count >= 2 && column(points[count - 1]) - column(points[0]) <= 1.0;
}

std::vector<QPolygonF> JoinNarrowPolylines(const std::vector<QPolygonF>& polylines, qreal devicePixelRatio)
{
    std::vector<QPolygonF> joined;
    ColumnReduction run(devicePixelRatio);
    bool pending = false; // narrow polylines in `run` not taken yet
    const auto takeRun = [&] {
        if (pending)
            joined.push_back(run.Take());
        pending = false;
    };
    for (const QPolygonF& points : polylines) {
        if (!NarrowPolyline(points.constData(), points.size(), devicePixelRatio)) {
            // The pending run is written out before the wide polyline, which keeps the strokes in
            // their original order.
            takeRun();
            joined.push_back(points);
            continue;
        }
        for (const QPointF& point : points)
            run.Add(point);
        pending = true;
    }
    // A run that reaches the end of the list has no wide polyline after it to write it out.
    takeRun();
    return joined;
}

std::int64_t TransientPointsBound(const PlotScale& scale, const PlotGeometry& geometry)
{
    // The converted geometry is essential: passing the original on would make this function call
    // itself without end.
    return TransientPointsBound(scale, TraceGeometryOf(geometry));
}

std::int64_t SteadyStatePointsBound(const PlotScale& scale, const PlotGeometry& geometry)
{
    return SteadyStatePointsBound(scale, TraceGeometryOf(geometry));
}

QPolygonF SlotPolyline(std::span<const double> iserie, const PlotScale& scale, std::int32_t k, double peak,
                       const PlotGeometry& geometry, bool reduce)
{
    return ToPolygon(SlotPolyline(iserie, scale, k, peak, TraceGeometryOf(geometry), reduce));
}

OneColumnPeriod FindOneColumnPeriod(std::span<const double> iserie, const PlotScale& scale, double peak,
                                    const PlotGeometry& geometry)
{
    OneColumnPeriod period;
    const OneColumnRun run = FindOneColumnRun(iserie, scale, peak, TraceGeometryOf(geometry));
    period.count = run.count;
    for (int p = 0; p < run.count; ++p) {
        period.samples[p] = run.samples[p];
        // Offsets do not depend on the slot, so AddOneColumnSlot only has to add the slot's left
        // edge. Heights are the same in each slot because they share one peak.
        period.offsets[p] = scale.SampleOffset(run.samples[p]);
        period.heights[p] = run.heights[p];
    }
    return period;
}

bool AddOneColumnSlot(const OneColumnPeriod& period, const PlotScale& scale, std::int32_t k,
                      const PlotGeometry& geometry, ColumnReduction& into)
{
    if (period.count == 0)
        return false;
    // Slot::X and Slot::Pixel in the same operations: the abscissa through single precision, as the trace is drawn.
    const double left = scale.SlotLeft(k);
    const auto abscissa = [&](int p) {
        return UserToPixelX(static_cast<qreal>(static_cast<float>(left + period.offsets[p])), geometry);
    };
    const int lastPoint = period.count - 1;
    const QPointF first(abscissa(0), period.heights[0]), last(abscissa(lastPoint), period.heights[lastPoint]);
    // Columns never fall with the sample: the first and the last point in one column hold the whole slot there.
    const qreal ratio = geometry.devicePixelRatio;
    // Tested before anything is added, so a refused slot leaves the reduction untouched and the
    // caller can add its full polyline instead.
    if (std::floor(first.x() * ratio) != std::floor(last.x() * ratio))
        return false;
    // Most copies of a long graph fall in a column that already holds their lowest and highest point.
    if (into.AddInside(first, last, std::span<const qreal>(period.heights, static_cast<std::size_t>(period.count))))
        return true;
    // Reached when this column is not the open one, or when the slot brings a new lowest or
    // highest point.
    into.Add(first);
    for (int p = 1; p < lastPoint; ++p) {
        // A point the reduction does not keep is only counted, and the last point takes its place: any abscissa in
        // the column leaves the reduction the same, so the slot's last one spares working it out.
        const QPointF guess(last.x(), period.heights[p]);
        // The guess shares the real point's column and height, which are all that Keeps looks at,
        // so its answer holds for the real point too.
        into.Add(into.Keeps(guess) ? QPointF(abscissa(p), period.heights[p]) : guess);
    }
    into.Add(last);
    return true;
}

QPolygonF SlotViewPolyline(std::span<const double> values, const PlotScale& scale, std::int32_t k, double peak,
                           const PlotGeometry& geometry)
{
    return ToPolygon(SlotViewPolyline(values, scale, k, peak, TraceGeometryOf(geometry)));
}

std::vector<QPolygonF> SteadyStatePolylines(std::span<const double> iserie, const PlotScale& scale, double peak,
                                            const PlotGeometry& geometry)
{
    // The library decides whether this is one polyline across the area or several; the conversion
    // keeps their number and order.
    return ToPolygons(SteadyStatePolylines(iserie, scale, peak, TraceGeometryOf(geometry)));
}

std::vector<QPolygonF> SteadyStateViewPolylines(std::span<const double> values, const PlotScale& scale, double peak,
                                                const PlotGeometry& geometry)
{
    return ToPolygons(SteadyStateViewPolylines(values, scale, peak, TraceGeometryOf(geometry)));
}

} // namespace rlc
