#pragma once

// Plot units onto the plot area's pixels and back, and what plot units stand for in one graph: the mapping the
// windows' drawing, their read-out and the page share.

#include <cstdint>
#include <vector>

namespace rlc {

/// Plot units across the area and up it: x from 0 at the left edge, y from 0 at the bottom edge.
inline constexpr double kFullScale = 100.0;
/// The height, in plot units, of zero current.
inline constexpr double kZeroAxis = 50.0;
/// The plot units from the zero axis to the peak a slot is scaled by.
inline constexpr double kPeakHeight = 40.0;
/// The plot units between the frame's vertical-axis ticks, which run down from the top edge.
inline constexpr double kVerticalTickStep = 5.0;
/// The plot units between the frame's time-axis ticks, which run right from the left edge.
inline constexpr double kTimeTickStep = 25.0;

/// The part of the plot, in plot units, that spans the area: all of it, 0 to 100 either way, unless zoomed.
struct ViewWindow {
    double left = 0.0;
    double right = kFullScale;
    double bottom = 0.0;
    double top = kFullScale;

    bool operator==(const ViewWindow&) const = default;

    /// Returns whether the window is the whole plot.
    bool whole() const { return *this == ViewWindow{}; }
};

/// A point in plot units or in pixels.
struct PlotPoint {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const PlotPoint&) const = default;
};

/// Maps plot units (x rightwards, y upwards) onto the pixel centres of an area `width` × `height` pixels, the view's
/// edges on its edges.
PlotPoint UserToPixel(PlotPoint user, double width, double height, const ViewWindow& view = {});

/// Maps a pixel position of an area `width` × `height` pixels back to plot units.
PlotPoint PixelToUser(PlotPoint pixel, double width, double height, const ViewWindow& view = {});

/// What plot units stand for in one graph: NP periods of N samples across the width, at the frequency f.
struct PlotScale {
    std::int32_t N = 0;
    std::int32_t NP = 0;
    double f = 0.0; // Hz

    bool operator==(const PlotScale&) const = default;

    /// Returns the abscissa of sample j of period slot k (1 to NP): j / N of the slot's width from its left edge.
    double SampleX(std::int32_t k, std::int64_t j) const;

    /// Returns the abscissa of slot k's left edge, to which SampleX adds SampleOffset(j).
    double SlotLeft(std::int32_t k) const;

    /// Returns how far right of its slot's left edge sample j lies, the same in every slot.
    double SampleOffset(std::int64_t j) const;

    /// Returns the time in microseconds from the left edge that the abscissa x stands for.
    double Microseconds(double x) const;

    /// Returns the time in seconds from the left edge that the abscissa x stands for.
    double Seconds(double x) const;

    /// Returns the abscissa of the time t in seconds from the left edge.
    double XAt(double seconds) const;

    /// Returns the period slot (0 to NP - 1) under the abscissa x, clamped to the slots there are.
    std::int32_t SlotAt(double x) const;
};

/// Returns a step of about range / count rounded to 1, 2 or 5 times a power of ten: numbered ticks' spacing.
double NiceStep(double range, int count);

/// Numbered ticks across a range: their round step and the multiples of it inside the range, lowest first.
struct RoundTicks {
    double step = 0.0;
    std::vector<double> values; // each an exact multiple of step, zero written as +0
};

/// Returns the ticks of about `count` NiceStep steps that fall inside [from, to]; none for an empty or endless range.
RoundTicks RoundTicksIn(double from, double to, int count);

/// Returns the height at which the current i is drawn in a slot scaled so that `peak` reaches 40 units.
double CurrentToY(double i, double peak);

/// Returns the current that the height y stands for in a slot scaled so that `peak` reaches 40 units.
double YToCurrent(double y, double peak);

/// One line of the frame in plot units, and whether it is the red zero axis rather than a tick.
struct FrameLine {
    PlotPoint from;
    PlotPoint to;
    bool zeroAxis = false;
};

/// Calls `tick`(x1, y1, x2, y2) with each tick of the retained frame in plot units: down the vertical axis from the top
/// edge to height 1, then along the time axis from the left edge to the right, stepped in single precision as the
/// frame steps them. Every coordinate is a float's value, or the double nearest one (the lengths), so the retained
/// frame takes them as floats and the view as doubles.
template <class Tick>
void ForEachFrameTick(const Tick& tick)
{
    constexpr double kVerticalTickLength = 0.2;
    constexpr double kTimeTickLength = 0.5;
    for (float y = static_cast<float>(kFullScale); y >= 1.0F; y -= static_cast<float>(kVerticalTickStep))
        tick(0.0, static_cast<double>(y), kVerticalTickLength, static_cast<double>(y));
    for (float x = 0.0F; x <= static_cast<float>(kFullScale); x += static_cast<float>(kTimeTickStep))
        tick(static_cast<double>(x), 0.0, static_cast<double>(x), kTimeTickLength);
}

/// Returns the frame in the order it is drawn: the vertical-axis ticks down the left edge from the top, the time ticks
/// along the bottom from the left (ForEachFrameTick's, each in single precision), then the zero axis.
std::vector<FrameLine> FrameLines();

} // namespace rlc
