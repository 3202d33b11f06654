/*
 * Turns a measured waveform into pixel points over a steady-state graph, and holds the one
 * waveform shared by the whole program, announcing each Set by signal.
 */
#include "plot/measured_overlay.h"

#include "view/measurement_texts.h"

namespace rlc {

std::vector<QPointF> MeasuredWaveformPoints(const DrawnGraph& drawn, const PlotGeometry& geometry,
                                            const MeasuredWaveform& waveform)
{
    std::vector<QPointF> points;
    const GraphDescription& graph = drawn.description;
    // The emptiness test also guards the front() call below, which takes the first slot's peaks
    // for scaling.
    if (graph.kind != GraphKind::SteadyState || drawn.slotPeaks.empty())
        return points;
    for (const PlotPoint& user :
         MeasuredWaveformUserPoints(graph.scale(), drawn.slotPeaks.front(), waveform.t, waveform.i, waveform.shift))
        points.push_back(UserToPixel(QPointF(user.x, user.y), geometry));
    return points;
}

QString MeasuredWaveformLegend(double shift) { return QString::fromStdString(MeasuredWaveformLegendText(shift)); }

MeasuredWaveformBoard& MeasuredWaveformBoard::Instance()
{
    static MeasuredWaveformBoard board;
    return board;
}

void MeasuredWaveformBoard::Set(std::optional<MeasuredWaveform> waveform)
{
    m_waveform = std::move(waveform);
    // Emitted after the store, so directly connected slots read the new waveform, and even when an
    // equal one is set again.
    emit changed();
}

} // namespace rlc
