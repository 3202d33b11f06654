/*
 * Turns the current samples of one period into a polyline in logical pixels. SlotPolyline sends
 * each chosen sample through Slot, which scales it to plot units and then to pixels with
 * UserToPixel. When samples crowd the columns, it groups them by device pixel column, finds each
 * group's end by bisection and draws at most four of its points. The grouping depends on columns
 * that never go back as the sample index grows. PixelToUser goes the other way, from a pixel to
 * plot units.
 */
#include "trace.h"

#include "fault.h"
#include "plot_scale.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rlc {

namespace {

// One slot's sample-to-point mapping, in the order of operations the trace is defined by.
class Slot {
public:
    Slot(std::span<const double> iserie, std::int32_t N, std::int32_t NP, std::int32_t k, double peak,
         const PlotGeometry& geometry)
        : m_iserie(iserie), m_scale{.N = N, .NP = NP}, m_peak(peak), m_k(k), m_geometry(geometry)
    {
    }

    float X(std::int64_t j) const { return static_cast<float>(m_scale.SampleX(m_k, j)); }

    float Y(std::int64_t j) const
    {
        const double i = m_iserie[static_cast<std::size_t>(j)];
        if (m_peak == 0.0)
            return static_cast<float>(kZeroAxis); // a circuit that carries no current draws on the zero axis
        const double y = CurrentToY(i, m_peak);
        if (!std::isfinite(y))
            throw Fault(FaultKind::Overflow, "nel disegno del periodo " + std::to_string(m_k) +
                                                 ": la corrente del campione " + std::to_string(j) +
                                                 " supera l'intervallo dei numeri double una volta scalata.");
        return static_cast<float>(y);
    }

    QPointF Pixel(std::int64_t j) const { return UserToPixel(QPointF(X(j), Y(j)), m_geometry); }

    std::int64_t Column(std::int64_t j) const
    {
        // Uses y 0 because only x matters, so finding a column neither reads a sample nor throws.
        // The ratio turns logical into device pixels: x 10.6 at ratio 2 gives 21.2, column 21.
        return static_cast<std::int64_t>(std::floor(UserToPixel(QPointF(X(j), 0.0), m_geometry).x() *
                                                    m_geometry.devicePixelRatio));
    }

private:
    // A view, not a copy: the samples must outlive the Slot.
    std::span<const double> m_iserie;
    PlotScale m_scale;
    double m_peak;
    std::int32_t m_k;
    PlotGeometry m_geometry;
};

constexpr std::int64_t kBlock = 64; // samples scanned before the running extremes are compared

// The lowest and highest current of v[from..to], in four independent chains so the scan runs at the load rate.
std::pair<double, double> BlockExtremes(const double* v, std::int64_t from, std::int64_t to)
{
    double lo[4] = {v[from], v[from], v[from], v[from]};
    double hi[4] = {v[from], v[from], v[from], v[from]};
    std::int64_t j = from;
    // For from 1 and to 10 this loop takes 1 to 4 and 5 to 8, and the tail loop below puts 9 and
    // 10 into chain 0.
    for (; j + 3 <= to; j += 4)
        for (int c = 0; c < 4; ++c) {
            lo[c] = v[j + c] < lo[c] ? v[j + c] : lo[c];
            hi[c] = v[j + c] > hi[c] ? v[j + c] : hi[c];
        }
    for (; j <= to; ++j) {
        lo[0] = v[j] < lo[0] ? v[j] : lo[0];
        hi[0] = v[j] > hi[0] ? v[j] : hi[0];
    }
    return {std::min({lo[0], lo[1], lo[2], lo[3]}), std::max({hi[0], hi[1], hi[2], hi[3]})};
}

// The first samples holding the lowest and the highest current in [start, end].
std::pair<std::int64_t, std::int64_t> Extremes(std::span<const double> iserie, std::int64_t start, std::int64_t end)
{
    const double* const v = iserie.data();
    double lowest = v[start], highest = v[start];
    std::int64_t lowBlock = start, highBlock = start;
    for (std::int64_t from = start; from <= end; from += kBlock) {
        const auto [lo, hi] = BlockExtremes(v, from, std::min(end, from + kBlock - 1));
        // The strict comparison keeps the earliest block on a tie, which the search below needs to
        // return the first sample.
        if (lo < lowest) {
            lowest = lo;
            lowBlock = from;
        }
        if (hi > highest) {
            highest = hi;
            highBlock = from;
        }
    }
    std::int64_t low = lowBlock, high = highBlock;
    // Exact equality works here because the extreme is an unrounded copy of a sample.
    while (v[low] != lowest)
        ++low;
    while (v[high] != highest)
        ++high;
    return {low, high};
}

} // namespace

QPointF UserToPixel(QPointF user, const PlotGeometry& geometry)
{
    // An area W pixels wide has its last pixel centre at W - 1: with a full scale of 100 and a
    // width of 401, x 50 lands on 200. The y axis is flipped because pixels count downwards.
    return {user.x() * (geometry.size.width() - 1.0) / kFullScale,
            (kFullScale - user.y()) * (geometry.size.height() - 1.0) / kFullScale};
}

QPointF PixelToUser(QPointF pixel, const PlotGeometry& geometry)
{
    // The floor of 1 keeps an area one pixel wide or high, or an empty one, from dividing by zero.
    return {pixel.x() * kFullScale / std::max(1.0, geometry.size.width() - 1.0),
            kFullScale - pixel.y() * kFullScale / std::max(1.0, geometry.size.height() - 1.0)};
}

QPolygonF SlotPolyline(std::span<const double> iserie, std::int32_t N, std::int32_t NP, std::int32_t k, double peak,
                       const PlotGeometry& geometry, bool reduce)
{
    QPolygonF points;
    // Samples 1 to N + 1 are read, so the span needs N + 2 elements; element 0 is not drawn.
    if (N < 1 || NP < 1 || iserie.size() < static_cast<std::size_t>(N) + 2)
        return points;
    const Slot slot(iserie, N, NP, k, peak, geometry);
    // Widened before the addition, so the largest 32-bit N does not overflow.
    const std::int64_t last = std::int64_t{N} + 1;
    const std::int64_t firstColumn = slot.Column(1);
    const std::int64_t columns = slot.Column(last) - firstColumn + 1;
    // Up to two samples a column on average are all drawn: over 100 columns, 200 samples stay
    // whole and 201 are reduced.
    if (!reduce || last <= 2 * columns) {
        points.reserve(static_cast<qsizetype>(last));
        for (std::int64_t j = 1; j <= last; ++j)
            points.append(slot.Pixel(j));
        return points;
    }

    // Each column's samples form one run; its end is found by bisection, the columns growing with the sample index.
    points.reserve(static_cast<qsizetype>(4 * columns));
    for (std::int64_t start = 1; start <= last;) {
        const std::int64_t column = slot.Column(start);
        std::int64_t end = start, beyond = last + 1;
        // `end` stays inside the column and `beyond` stays past it. From start 1 with last 10 and
        // the next column beginning at 4, `beyond` goes 11, 6, 4 and `end` goes 1, 3, where the
        // run ends.
        while (beyond - end > 1) {
            const std::int64_t middle = end + (beyond - end) / 2;
            (slot.Column(middle) == column ? end : beyond) = middle;
        }
        const auto [low, high] = Extremes(iserie, start, end);
        // Picks are in index order so the line runs forwards, and repeats sit side by side, where
        // comparing with the previous pick catches them: 5, 5, 7, 9 gives three points.
        const std::int64_t picks[] = {start, std::min(low, high), std::max(low, high), end};
        std::int64_t previous = 0;
        for (std::int64_t j : picks)
            if (j != previous) {
                points.append(slot.Pixel(j));
                previous = j;
            }
        start = end + 1;
    }
    return points;
}

} // namespace rlc
