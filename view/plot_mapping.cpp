/*
 * Converts between plot units, pixels, time and current, and chooses round tick positions.
 * PlotScale handles the horizontal axis, slot by slot, while CurrentToY and YToCurrent are
 * inverses on the vertical one. Everything is computed from the arguments, with no shared state.
 */
#include "view/plot_mapping.h"

#include <algorithm>
#include <cmath>

namespace rlc {

// The whole view subtracts 0 and divides by 100: the retained drawing's pixels, bit for bit, as without a view.
PlotPoint UserToPixel(PlotPoint user, double width, double height, const ViewWindow& v)
{
    // Pixel centres run from 0 to width - 1, hence the minus one; y is measured down from the top
    // because pixel rows grow downwards.
    return {(user.x - v.left) * (width - 1.0) / (v.right - v.left), (v.top - user.y) * (height - 1.0) / (v.top - v.bottom)};
}

PlotPoint PixelToUser(PlotPoint pixel, double width, double height, const ViewWindow& v)
{
    // The floor of 1 avoids a division by zero when the area is a single pixel wide or high.
    return {v.left + pixel.x * (v.right - v.left) / std::max(1.0, width - 1.0),
            v.top - pixel.y * (v.top - v.bottom) / std::max(1.0, height - 1.0)};
}

double PlotScale::SampleX(std::int32_t k, std::int64_t j) const { return SlotLeft(k) + SampleOffset(j); }

double PlotScale::SlotLeft(std::int32_t k) const { return kFullScale / NP * (k - 1); }

double PlotScale::SampleOffset(std::int64_t j) const { return (kFullScale / NP * static_cast<double>(j)) / N; }

double PlotScale::Microseconds(double x) const { return x / kFullScale * NP * 1e6 / f; }

double PlotScale::Seconds(double x) const { return x / kFullScale * NP / f; }

double PlotScale::XAt(double seconds) const { return seconds * f / NP * kFullScale; }

std::int32_t PlotScale::SlotAt(double x) const
{
    const double slot = std::floor(x / kFullScale * NP);
    if (!(slot > 0.0)) // NaN included
        return 0;
    // Clamped before the cast: with NP = 4 the right edge x = 100 gives 4 and becomes slot 3.
    return static_cast<std::int32_t>(std::min(slot, std::max(0.0, NP - 1.0)));
}

// A current of +peak lands at 90 and -peak at 10; peak must not be zero.
double CurrentToY(double i, double peak) { return (i * kPeakHeight) / peak + kZeroAxis; }

double YToCurrent(double y, double peak) { return (y - kZeroAxis) * peak / kPeakHeight; }

// Rounds up, so the range holds at most about count steps: 0.09 over 6 gives raw 0.015, decade
// 0.01 and step 0.02. Range and count must be positive for the logarithm.
double NiceStep(double range, int count)
{
    const double raw = range / count;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * decade >= raw)
            return m * decade;
    return 10.0 * decade;
}

RoundTicks RoundTicksIn(double from, double to, int count)
{
    RoundTicks ticks;
    // Also turns away NaN bounds, and keeps NiceStep's arguments positive.
    if (!(to > from) || !std::isfinite(to - from) || count < 1)
        return ticks;
    ticks.step = NiceStep(to - from, count);
    // Counted in whole steps, so that a value far from zero is not the sum of many rounded ones.
    for (double n = std::ceil(from / ticks.step); n * ticks.step <= to; n += 1.0)
        ticks.values.push_back(n == 0.0 ? 0.0 : n * ticks.step);
    return ticks;
}

std::vector<FrameLine> FrameLines()
{
    // In single precision, as the retained frame takes them.
    const auto single = [](double c) { return static_cast<double>(static_cast<float>(c)); };
    std::vector<FrameLine> lines;
    ForEachFrameTick([&](double x1, double y1, double x2, double y2) {
        lines.push_back({{single(x1), single(y1)}, {single(x2), single(y2)}, false});
    });
    lines.push_back({{0.0, kZeroAxis}, {kFullScale, kZeroAxis}, true});
    return lines;
}

} // namespace rlc
