#include "plot/graph_drawing.h"

#include "plot/figure.h"
#include "plot/plot_area.h"
#include "plot/trace.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace rlc {

namespace {

constexpr std::size_t kSlotsPerPainter = 64; // a batch is drawn in well under a progress refresh
constexpr std::size_t kNarrowSlotsPerPainter = 4096; // slots narrower than a column, joined, cost little each

// The points and the polylines a graph of `description` draws at most.
std::pair<std::int64_t, std::int64_t> Strokes(const GraphDescription& description, const PlotGeometry& geometry)
{
    const PlotScale scale = description.scale();
    if (description.kind == GraphKind::Transient)
        return {TransientPointsBound(scale, geometry), std::max(scale.NP, 0)};
    // Slots come as polylines of their own only where they hold fewer samples than the area has columns.
    const std::int64_t points = SteadyStatePointsBound(scale, geometry);
    return {points, std::min<std::int64_t>(std::max(scale.NP, 0), points)};
}

} // namespace

GraphDrawing::GraphDrawing(PlotArea& area, QObject* parent, DrawingKeeps keeps, bool samplesToo)
    : QObject(parent), m_area(area), m_keeps(keeps), m_samplesToo(samplesToo && keeps != DrawingKeeps::Samples)
{
}

std::uint64_t GraphDrawing::BytesFor(const GraphDescription& description) const
{
    const auto [points, strokes] = Strokes(description, m_area.plotGeometry());
    std::uint64_t bytes = PlotArea::StrokeBytes(points, strokes) +
                          DrawnGraph::BytesFor(description, m_keeps == DrawingKeeps::Samples || m_samplesToo);
    if (m_keeps != DrawingKeeps::Samples)
        bytes += FigureBytes(m_area, m_keeps == DrawingKeeps::SvgFigure, points, strokes);
    if (m_samplesToo)
        bytes += PlotArea::StrokeBytes(points, strokes);
    return bytes;
}

void GraphDrawing::Reserve(const GraphDescription& description)
{
    const auto [points, strokes] = Strokes(description, m_area.plotGeometry());
    m_area.ReserveStrokes(points, strokes);
}

void GraphDrawing::DrawFrame()
{
    Flush();
    m_area.DrawFrame();
    m_next.reset();
    emit frameDrawn();
}

void GraphDrawing::Begin(GraphDescription description)
{
    Flush();
    m_next = std::move(description);
    m_captionShown = false;
    m_slotsStarted = false;
    m_copied.clear();
}

void GraphDrawing::ShowCaption()
{
    if (!m_next || m_captionShown)
        return;
    m_captionShown = true;
    emit captionShown(m_next->caption);
}

void GraphDrawing::StartSlots()
{
    if (!m_next || m_slotsStarted)
        return;
    m_slotsStarted = true;
    ShowCaption();
    m_drawn = {.description = *m_next,
               .slotPeaks = {},
               .keepsSamples = m_keeps == DrawingKeeps::Samples || m_samplesToo,
               .periods = {},
               .period = {}};
    emit graphShown(m_drawn);
}

void GraphDrawing::DrawPeriodTrace(std::int32_t k, const SampleBuffers& buffers, double peak, std::int32_t original)
{
    const PlotScale scale = m_next ? m_next->scale() : PlotScale{};
    const PlotGeometry geometry = m_area.plotGeometry();
    const bool copy = original >= 1 && original != k;
    StartSlots();
    m_drawn.KeepSlot(buffers, peak, copy ? original : k);
    emit slotDrawn(m_drawn);
    if (copy) {
        // A copy has its original's samples and peak: what they draw in one column is found once for all the copies.
        auto found = m_copied.find(original);
        if (found == m_copied.end())
            found = m_copied.emplace(original, FindOneColumnPeriod(buffers.iserie(), scale, peak, geometry)).first;
        if (!m_joining)
            m_joined = ColumnReduction(geometry.devicePixelRatio);
        // A slot in one column is narrow: it joins the others as AddToBatch would join it.
        if (AddOneColumnSlot(found->second, scale, k, geometry, m_joined)) {
            m_joining = true;
            if (++m_batchSlots >= kNarrowSlotsPerPainter)
                Flush();
            return;
        }
    }
    const QPolygonF points = SlotPolyline(buffers.iserie(), scale, k, peak, geometry);
    AddToBatch(points.constData(), points.size());
}

// Slots narrower than a pixel column go as one polyline reduced per column, as a figure of vectors draws them
// (JoinNarrowPolylines over the batch), so that many of them cost few strokes.
void GraphDrawing::AddToBatch(const QPointF* points, qsizetype count)
{
    const qreal ratio = m_area.plotGeometry().devicePixelRatio;
    if (!m_joining)
        m_joined = ColumnReduction(ratio);
    const bool narrow = NarrowPolyline(points, count, ratio);
    if (narrow) {
        for (qsizetype p = 0; p < count; ++p)
            m_joined.Add(points[p]);
        m_joining = true;
    } else {
        if (m_joining)
            m_batch.push_back(m_joined.Take());
        m_joining = false;
        m_batch.emplace_back(points, points + count);
    }
    ++m_batchSlots;
    if (m_batchSlots >= kNarrowSlotsPerPainter || (!narrow && m_batch.size() >= kSlotsPerPainter))
        Flush();
}

void GraphDrawing::Flush()
{
    if (m_joining)
        m_batch.push_back(m_joined.Take());
    m_joining = false;
    m_area.DrawSlots(m_batch);
    m_batch.clear();
    m_batchSlots = 0;
}

void GraphDrawing::DrawSteadyState(const SampleBuffers& buffers, double peak)
{
    const PlotScale scale = m_next ? m_next->scale() : PlotScale{};
    const std::vector<QPolygonF> polylines = SteadyStatePolylines(buffers.iserie(), scale, peak, m_area.plotGeometry());
    if (polylines.empty())
        return;
    StartSlots();
    m_drawn.KeepSlot(buffers, peak);
    Flush();
    m_area.DrawSlots(polylines);
    emit slotDrawn(m_drawn);
}

void GraphDrawing::Finish()
{
    Flush();
    ShowCaption();
}

std::optional<double> DrawOnCommonScale(const DrawnGraph& drawn, PlotArea& into)
{
    const GraphDescription& d = drawn.description;
    const std::int32_t periods = drawn.periods.periods();
    if (d.kind != GraphKind::Transient || !drawn.keepsSamples || periods < 1)
        return std::nullopt;
    const std::span<const double> peaks = drawn.periods.peaks();
    const double peak = *std::max_element(peaks.begin(), peaks.end());
    const PlotScale scale = d.scale();
    into.DrawFrame();
    into.ReserveStrokes(TransientPointsBound(scale, into.plotGeometry()), periods);
    std::vector<QPolygonF> batch;
    ReplayPeriods(d.parameters, d.dt, drawn.periods, 1, periods, [&](std::int32_t k, const SampleBuffers& buffers) {
        batch.push_back(SlotPolyline(buffers.iserie(), scale, k, peak, into.plotGeometry()));
        if (batch.size() >= kSlotsPerPainter) {
            into.DrawSlots(batch);
            batch.clear();
        }
    });
    into.DrawSlots(batch);
    return peak;
}

} // namespace rlc
