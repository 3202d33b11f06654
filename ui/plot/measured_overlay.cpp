#include "plot/measured_overlay.h"

#include "core/number_text.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::MeasuredWaveformBoard)
};

} // namespace

std::vector<QPointF> MeasuredWaveformPoints(const DrawnGraph& drawn, const PlotGeometry& geometry,
                                            const MeasuredWaveform& waveform)
{
    std::vector<QPointF> points;
    const GraphDescription& graph = drawn.description;
    const PlotScale scale = graph.scale();
    if (graph.kind != GraphKind::SteadyState || drawn.slotPeaks.empty() || scale.N < 1 || scale.NP < 1 ||
        !(scale.f > 0.0) || waveform.t.empty())
        return points;
    const double period = 1.0 / scale.f;
    const double peak = drawn.slotPeaks.front();
    const double first = *std::min_element(waveform.t.begin(), waveform.t.end()) + waveform.shift;
    const double base = std::floor(first / period);
    for (std::size_t k = 0; k < waveform.t.size() && k < waveform.i.size(); ++k) {
        const double u = waveform.t[k] + waveform.shift;
        const double periods = std::floor(u / period);
        const double slot = periods - base; // 0 for the first sample's period
        if (!(slot >= 0.0) || slot >= scale.NP)
            continue;
        const auto s = static_cast<std::int32_t>(slot) + 1;
        const double samples = (u - periods * period) / period * scale.N; // j, from the period's start
        const double left = scale.SampleX(s, 0);
        const double x = left + samples * (scale.SampleX(s, 1) - left);
        points.push_back(UserToPixel(QPointF(x, CurrentToY(waveform.i[k], peak)), geometry));
    }
    return points;
}

QString MeasuredWaveformLegend(double shift)
{
    return Tr::tr("Punti verdi: la forma d'onda misurata, spostata di %1 s per allinearla al regime del circuito, "
                  "sulla stessa scala della curva rossa.")
        .arg(QString::fromStdString(FormatNumber(shift, NumberFormat::Scientific4)));
}

MeasuredWaveformBoard& MeasuredWaveformBoard::Instance()
{
    static MeasuredWaveformBoard board;
    return board;
}

void MeasuredWaveformBoard::Set(std::optional<MeasuredWaveform> waveform)
{
    m_waveform = std::move(waveform);
    emit changed();
}

} // namespace rlc
