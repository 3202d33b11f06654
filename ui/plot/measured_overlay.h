#pragma once

// A measured waveform over the steady-state graph: where its samples fall, and the one the Misure window shows.

#include "plot/drawn_graph.h"
#include "plot/plot_scale.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace rlc {

/// Measured samples of the series current and the shift that aligns them with the circuit's steady state: the
/// sample at t stands at t + shift from the start of a period.
struct MeasuredWaveform {
    std::vector<double> t; // s
    std::vector<double> i; // A
    double shift = 0.0;    // s
};

/// Returns the samples, in pixels, over a steady-state graph: each within the period it falls in, that period in
/// the slot counted from the first sample's, on the red trace's scale; nothing for a transient graph or none drawn.
std::vector<QPointF> MeasuredWaveformPoints(const DrawnGraph& drawn, const PlotGeometry& geometry,
                                            const MeasuredWaveform& waveform);

/// Returns the legend line of a measured waveform drawn with `shift`.
QString MeasuredWaveformLegend(double shift);

/// The measured waveform every plot window draws, set by the Misure window after a fit.
class MeasuredWaveformBoard : public QObject {
    Q_OBJECT
public:
    /// Returns the program's one board.
    static MeasuredWaveformBoard& Instance();

    /// Shows `waveform` on every steady-state graph from now on, or none.
    void Set(std::optional<MeasuredWaveform> waveform);

    /// Returns the waveform shown, if any.
    const std::optional<MeasuredWaveform>& waveform() const { return m_waveform; }

signals:
    /// Sent when the waveform shown changes.
    void changed();

private:
    std::optional<MeasuredWaveform> m_waveform;
};

} // namespace rlc
