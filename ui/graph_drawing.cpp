/*
 * Draws a graph slot by slot and tells listeners by signals what is shown. DrawFrame drops the
 * pending description and Begin sets the next; the first slot then makes it current, so m_drawn
 * keeps the old graph until something new is drawn.
 */
#include "graph_drawing.h"

#include "plot_area.h"
#include "trace.h"

#include <utility>
#include <vector>

namespace rlc {

GraphDrawing::GraphDrawing(PlotArea& area, QObject* parent)
    : QObject(parent), m_area(area)
{
}

void GraphDrawing::DrawFrame()
{
    m_area.DrawFrame();
    m_next.reset();
}

void GraphDrawing::Begin(GraphDescription description)
{
    m_next = std::move(description);
    m_captionShown = false;
    m_slotsStarted = false;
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
    // Sends the caption before graphShown, so listeners receive the two in that order.
    ShowCaption();
    m_drawn = {.description = *m_next, .slotPeaks = {}, .samples = {}};
    emit graphShown(m_drawn);
}

void GraphDrawing::DrawPeriodTrace(std::int32_t k, const SampleBuffers& buffers, double peak)
{
    const PlotScale scale = m_next ? m_next->scale() : PlotScale{};
    const QPolygonF points = SlotPolyline(buffers.iserie(), scale, k, peak, m_area.plotGeometry());
    StartSlots();
    m_area.DrawSlot(points);
    m_drawn.KeepSlot(k, buffers, peak);
    emit slotDrawn(m_drawn);
}

void GraphDrawing::DrawSteadyState(const SampleBuffers& buffers, double peak)
{
    const PlotScale scale = m_next ? m_next->scale() : PlotScale{};
    const std::vector<QPolygonF> polylines = SteadyStatePolylines(buffers.iserie(), scale, peak, m_area.plotGeometry());
    // Returning before StartSlots leaves m_drawn as it was.
    if (polylines.empty())
        return;
    StartSlots();
    for (const QPolygonF& points : polylines)
        m_area.DrawSlot(points);
    m_drawn.KeepSlot(1, buffers, peak);
    emit slotDrawn(m_drawn);
}

// Gives a graph that drew no slot its caption; after a drawn slot it does nothing.
void GraphDrawing::Finish() { ShowCaption(); }

} // namespace rlc
