#pragma once

// A resonance curve made ready for its window away from the window's thread: its analysis, its chart and the image.

#include "resonance/resonance_curve.h"
#include "resonance/resonance_plot.h"

#include <QImage>

#include <optional>
#include <vector>

namespace rlc {

/// A curve laid out as a chart, with the chart's retained image, all made before a window shows them.
struct PreparedCurve {
    ResonanceChart chart;
    QImage image; // chart.Render at the ratio asked for
};

/// What a window asks a prepared curve to be drawn with.
struct CurveLook {
    std::vector<MeasuredPeak> measured;
    ResonanceAxes axes;
    qreal ratio = 1.0; // device pixels to a logical one
};

/// Whether two lists of measured peaks hold the same peaks, value for value, in the same order.
bool SameMeasuredPeaks(const std::vector<MeasuredPeak>& a, const std::vector<MeasuredPeak>& b);

/// Analyses `sweep`, lays it out as a chart drawn as `look` says and draws its image, on a thread aside (RunAside)
/// while `progress` is told all done every few milliseconds; raises Cancelled where it answers false.
PreparedCurve PrepareSweptCurve(ResonanceSweep sweep, CurveLook look, const ProgressCallback& progress);

/// ComputeResonanceCurve for a window: the sweep through `run`, then the analysis, the chart drawn as `look` says and
/// its image, made by PrepareSweptCurve so that the progress dialog and "Annulla" answer until all of it is
/// done, whatever the count; nothing where a fault or a cancel stopped it.
std::optional<PreparedCurve> PrepareResonanceCurve(const WorkRunner& run, const ParameterTexts& texts,
                                                   const ResonanceRange& range, CurveLook look,
                                                   unsigned workers = DefaultWorkerCount());

} // namespace rlc
