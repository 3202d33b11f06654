/*
 * Turns a sweep into a chart and its image before a window needs them. PrepareResonanceCurve
 * sweeps inside the caller's runner, then passes the result to PrepareSweptCurve, which analyses
 * and draws on a thread aside under the same progress callback.
 */
#include "resonance/curve_preparation.h"

#include "text/aside_work.h"

#include <algorithm>
#include <utility>

namespace rlc {

bool SameMeasuredPeaks(const std::vector<MeasuredPeak>& a, const std::vector<MeasuredPeak>& b)
{
    // Lists of different lengths compare unequal, and numbers must match exactly, with no
    // tolerance.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MeasuredPeak& x, const MeasuredPeak& y) {
        return x.f == y.f && x.i == y.i && x.di == y.di && x.included == y.included;
    });
}

PreparedCurve PrepareSweptCurve(ResonanceSweep sweep, CurveLook look, const ProgressCallback& progress)
{
    std::optional<ResonanceChart> chart;
    QImage image;
    // Each step is looked at once the one before has ended: a cancel waits for one step at most.
    RunAside(
        [&](const StopFlag& stop) {
            ResonanceCurve curve = AnalyseCurve(std::move(sweep));
            if (stop)
                return;
            // The measured peaks must go in before the curve is moved into the chart.
            curve.measured = std::move(look.measured);
            chart.emplace(std::move(curve), kResonanceChartSize, look.axes);
            if (stop)
                return;
            image = chart->Render(look.ratio);
        },
        progress);
    // A cancel leaves RunAside by exception, so the chart is set here.
    return {std::move(*chart), std::move(image)};
}

std::optional<PreparedCurve> PrepareResonanceCurve(const WorkRunner& run, const ParameterTexts& texts,
                                                   const ResonanceRange& range, CurveLook look, unsigned workers)
{
    std::optional<PreparedCurve> prepared;
    run([&](const ProgressCallback& progress) {
        ResonanceSweep sweep = SweepResonanceCurve(texts, range, workers, progress);
        // The work moves look away, so it can run only once.
        prepared.emplace(PrepareSweptCurve(std::move(sweep), std::move(look), progress));
    });
    return prepared;
}

} // namespace rlc
