#include "view/trace_reduction.h"

#include "core/fault.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace rlc {

namespace {

// One slot's sample-to-point mapping, in the order of operations the trace is defined by.
class Slot {
public:
    Slot(std::span<const double> iserie, const PlotScale& scale, std::int32_t k, double peak,
         const TraceGeometry& geometry)
        : m_iserie(iserie), m_scale(scale), m_peak(peak), m_k(k), m_geometry(geometry)
    {
    }

    float X(std::int64_t j) const { return static_cast<float>(m_scale.SampleX(m_k, j)); }

    float Y(std::int64_t j) const
    {
        const double i = m_iserie[static_cast<std::size_t>(j)];
        if (m_peak == 0.0)
            return static_cast<float>(kZeroAxis); // a circuit that carries no current draws on the zero axis
        const double y = CurrentToY(i, m_peak);
        // Drawing coordinates are single precision: a height past that range, or not a number, cannot be drawn.
        if (!(std::abs(y) <= static_cast<double>(std::numeric_limits<float>::max())))
            throw Fault(FaultKind::Overflow, "nel disegno del periodo " + std::to_string(m_k) +
                                                 ": la corrente del campione " + std::to_string(j) +
                                                 " supera l'intervallo delle coordinate del disegno una volta scalata.");
        return static_cast<float>(y);
    }

    PlotPoint Pixel(std::int64_t j) const
    {
        return UserToPixel({static_cast<double>(X(j)), static_cast<double>(Y(j))}, m_geometry.width, m_geometry.height,
                           m_geometry.view);
    }

    std::int64_t Column(std::int64_t j) const
    {
        return static_cast<std::int64_t>(
            std::floor(UserToPixel({static_cast<double>(X(j)), 0.0}, m_geometry.width, m_geometry.height, m_geometry.view).x *
                       m_geometry.devicePixelRatio));
    }

private:
    std::span<const double> m_iserie;
    PlotScale m_scale;
    double m_peak;
    std::int32_t m_k;
    TraceGeometry m_geometry;
};

constexpr std::int64_t kBlock = 64; // samples scanned before the running extremes are compared

// The lowest and highest current of v[from..to], in four independent chains so the scan runs at the load rate.
std::pair<double, double> BlockExtremes(const double* v, std::int64_t from, std::int64_t to)
{
    double lo[4] = {v[from], v[from], v[from], v[from]};
    double hi[4] = {v[from], v[from], v[from], v[from]};
    std::int64_t j = from;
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
        if (lo < lowest) {
            lowest = lo;
            lowBlock = from;
        }
        if (hi > highest) {
            highest = hi;
            highBlock = from;
        }
    }
    // Bounded by the run: a run that is not all numbers finds no equal and keeps its last sample.
    std::int64_t low = lowBlock, high = highBlock;
    while (low < end && !(v[low] == lowest))
        ++low;
    while (high < end && !(v[high] == highest))
        ++high;
    return {low, high};
}

// Lowest and highest of ranges of one buffer, with the first index of each, in time that grows with log of the range.
class RangeExtremes {
public:
    struct Result {
        std::int64_t low, high; // first indices of the lowest and the highest value
    };

    explicit RangeExtremes(std::span<const double> v)
        : m_v(v)
    {
        std::span<const Result> level;
        std::int64_t size = static_cast<std::int64_t>(v.size());
        for (int depth = 0; size > kFanOut; ++depth) {
            std::vector<Result> next;
            next.reserve(static_cast<std::size_t>((size + kFanOut - 1) / kFanOut));
            for (std::int64_t from = 0; from < size; from += kFanOut) {
                const std::int64_t to = std::min(size, from + kFanOut) - 1;
                next.push_back(depth == 0 ? Scan(from, to) : Merge(level, from, to));
            }
            m_levels.push_back(std::move(next));
            level = m_levels.back();
            size = static_cast<std::int64_t>(level.size());
        }
    }

    Result Query(std::int64_t from, std::int64_t to) const { return Query(from, to, static_cast<int>(m_levels.size())); }

    double Value(std::int64_t j) const { return m_v[static_cast<std::size_t>(j)]; }

    // Of two results in index order, the lower and the higher value, the earlier index on ties.
    template <class ValueAt>
    static Result Combine(Result a, Result b, const ValueAt& value)
    {
        return {value(b.low) < value(a.low) ? b.low : a.low, value(b.high) > value(a.high) ? b.high : a.high};
    }

    Result Combine(Result a, Result b) const
    {
        return Combine(a, b, [this](std::int64_t j) { return Value(j); });
    }

private:
    static constexpr std::int64_t kFanOut = 64;

    Result Scan(std::int64_t from, std::int64_t to) const
    {
        Result r{from, from};
        for (std::int64_t j = from + 1; j <= to; ++j)
            r = Combine(r, {j, j});
        return r;
    }

    Result Merge(std::span<const Result> level, std::int64_t from, std::int64_t to) const
    {
        Result r = level[static_cast<std::size_t>(from)];
        for (std::int64_t b = from + 1; b <= to; ++b)
            r = Combine(r, level[static_cast<std::size_t>(b)]);
        return r;
    }

    // Elements of [from, to] at `depth` levels above the values: whole blocks from the level below, the ends scanned.
    Result Query(std::int64_t from, std::int64_t to, int depth) const
    {
        std::int64_t unit = 1;
        for (int d = 0; d < depth; ++d)
            unit *= kFanOut;
        if (depth == 0 || to - from + 1 < 2 * unit)
            return depth == 0 ? Scan(from, to) : Query(from, to, depth - 1);
        const std::int64_t firstWhole = (from + unit - 1) / unit, lastWhole = (to + 1) / unit - 1;
        const std::span<const Result> level = m_levels[static_cast<std::size_t>(depth - 1)];
        std::optional<Result> r;
        const auto add = [&](Result part) { r = r ? Combine(*r, part) : part; };
        if (from < firstWhole * unit)
            add(Query(from, firstWhole * unit - 1, depth - 1));
        add(Merge(level, firstWhole, lastWhole));
        if ((lastWhole + 1) * unit <= to)
            add(Query((lastWhole + 1) * unit, to, depth - 1));
        return *r;
    }

    std::span<const double> m_v;
    std::vector<std::vector<Result>> m_levels; // level d holds the extremes of blocks of 64^(d+1) values
};

// Appends the points of samples first to last, one run of samples per pixel column: each run's first, lowest,
// highest and last sample, without repeating one. The columns do not fall with the sample, so a run's end is found
// by bisection; `extremes` gives the first indices of the lowest and highest sample of a run.
template <class Column, class Extremes, class Pixel>
void AppendColumnRuns(Polyline& points, std::int64_t first, std::int64_t last, const Column& column,
                      const Extremes& extremes, const Pixel& pixel)
{
    for (std::int64_t start = first; start <= last;) {
        const std::int64_t here = column(start);
        std::int64_t end = start, beyond = last + 1;
        while (beyond - end > 1) {
            const std::int64_t middle = end + (beyond - end) / 2;
            (column(middle) <= here ? end : beyond) = middle;
        }
        const auto [low, high] = extremes(start, end);
        const std::int64_t picks[] = {start, std::min(low, high), std::max(low, high), end};
        std::int64_t previous = -1;
        for (std::int64_t v : picks)
            if (v != previous) {
                points.push_back(pixel(v));
                previous = v;
            }
        start = end + 1;
    }
}

bool Drawable(std::span<const double> iserie, const PlotScale& scale)
{
    return scale.N >= 1 && scale.NP >= 1 && iserie.size() >= static_cast<std::size_t>(scale.N) + 2;
}

// The device pixel columns across the area.
std::int64_t Columns(const TraceGeometry& geometry)
{
    return static_cast<std::int64_t>(std::ceil(geometry.width * geometry.devicePixelRatio)) + 1;
}

// Samples `first` to `last` of slot k, reduced per pixel column where they are more than twice the columns they span.
Polyline SlotRun(std::span<const double> iserie, const PlotScale& scale, std::int32_t k, double peak,
                  const TraceGeometry& geometry, bool reduce, std::int64_t first, std::int64_t last)
{
    Polyline points;
    if (!Drawable(iserie, scale) || first > last)
        return points;
    const Slot slot(iserie, scale, k, peak, geometry);
    const std::int64_t columns = slot.Column(last) - slot.Column(first) + 1;
    if (!reduce || last - first + 1 <= 2 * columns) {
        points.reserve(static_cast<std::size_t>(last - first + 1));
        for (std::int64_t j = first; j <= last; ++j)
            points.push_back(slot.Pixel(j));
        return points;
    }
    points.reserve(static_cast<std::size_t>(4 * columns));
    AppendColumnRuns(
        points, first, last, [&](std::int64_t j) { return slot.Column(j); },
        [&](std::int64_t from, std::int64_t to) { return Extremes(iserie, from, to); },
        [&](std::int64_t j) { return slot.Pixel(j); });
    return points;
}

// The samples (1 to N + 1) of slot k inside the view, with the one either side that a line into the view starts from.
std::pair<std::int64_t, std::int64_t> SamplesInView(const PlotScale& scale, std::int32_t k, const ViewWindow& view)
{
    const double width = kFullScale / scale.NP;
    const double left = width * (k - 1);
    const double last = static_cast<double>(scale.N) + 1.0; // N is 32 bits: exact
    const double from = std::clamp(std::floor((view.left - left) * scale.N / width), 1.0, last);
    const double to = std::clamp(std::ceil((view.right - left) * scale.N / width) + 1.0, 1.0, last);
    return {static_cast<std::int64_t>(from), static_cast<std::int64_t>(to)};
}

// The slots in turn as one run of samples v = (k - 1) (N + 1) + (j - 1), from v = first to v = last.
std::vector<Polyline> SteadyStateRun(std::span<const double> iserie, const PlotScale& scale, double peak,
                                      const TraceGeometry& geometry, std::int64_t first, std::int64_t last)
{
    std::vector<Polyline> polylines;
    if (!Drawable(iserie, scale) || first > last)
        return polylines;
    const std::int64_t perSlot = std::int64_t{scale.N} + 1;
    const auto slotOf = [&](std::int64_t v) {
        return Slot(iserie, scale, static_cast<std::int32_t>(v / perSlot + 1), peak, geometry);
    };
    const auto sampleOf = [&](std::int64_t v) { return v % perSlot + 1; };
    const auto column = [&](std::int64_t v) { return slotOf(v).Column(sampleOf(v)); };
    const auto pixel = [&](std::int64_t v) { return slotOf(v).Pixel(sampleOf(v)); };
    const std::int64_t columns = column(last) - column(first) + 1;
    if (last - first + 1 <= 2 * columns) {
        for (std::int64_t k = first / perSlot; k <= last / perSlot; ++k) {
            const std::int64_t from = std::max(first - k * perSlot, std::int64_t{0}) + 1;
            const std::int64_t to = std::min(last - k * perSlot, perSlot - 1) + 1;
            polylines.push_back(SlotRun(iserie, scale, static_cast<std::int32_t>(k + 1), peak, geometry, false, from, to));
        }
        return polylines;
    }

    using Result = RangeExtremes::Result;
    const RangeExtremes period(iserie.subspan(1, static_cast<std::size_t>(perSlot)));
    const Result whole = period.Query(0, perSlot - 1);
    const auto valueOf = [&](std::int64_t v) { return period.Value(v % perSlot); };
    const auto shift = [](Result r, std::int64_t by) { return Result{r.low + by, r.high + by}; };
    // The extremes of a run of the slots: the tail of its first slot, whole slots between, the head of its last.
    const auto extremes = [&](std::int64_t from, std::int64_t to) {
        const std::int64_t firstSlot = from / perSlot, lastSlot = to / perSlot;
        if (firstSlot == lastSlot)
            return shift(period.Query(from - firstSlot * perSlot, to - firstSlot * perSlot), firstSlot * perSlot);
        Result r = shift(period.Query(from - firstSlot * perSlot, perSlot - 1), firstSlot * perSlot);
        if (lastSlot > firstSlot + 1)
            r = RangeExtremes::Combine(r, shift(whole, (firstSlot + 1) * perSlot), valueOf);
        return RangeExtremes::Combine(r, shift(period.Query(0, to - lastSlot * perSlot), lastSlot * perSlot), valueOf);
    };

    Polyline points;
    points.reserve(static_cast<std::size_t>(4 * columns));
    AppendColumnRuns(points, first, last, column, extremes, pixel);
    polylines.push_back(std::move(points));
    return polylines;
}

} // namespace

OneColumnRun FindOneColumnRun(std::span<const double> iserie, const PlotScale& scale, double peak,
                              const TraceGeometry& geometry)
{
    OneColumnRun run;
    const std::int64_t last = std::int64_t{scale.N} + 1;
    if (!Drawable(iserie, scale) || last <= 2)
        return run;
    // The one run AppendColumnRuns makes of a slot in one column: first, lowest, highest and last, none twice.
    const auto [low, high] = Extremes(iserie, 1, last);
    const Slot slot(iserie, scale, 1, peak, geometry);
    const std::int64_t picks[] = {1, std::min(low, high), std::max(low, high), last};
    std::int64_t previous = -1;
    for (const std::int64_t v : picks)
        if (v != previous) {
            run.samples[run.count] = v;
            run.heights[run.count] = slot.Pixel(v).y;
            ++run.count;
            previous = v;
        }
    return run;
}

std::int64_t TransientPointsBound(const PlotScale& scale, const TraceGeometry& geometry)
{
    if (scale.N < 1 || scale.NP < 1)
        return 0;
    // A slot reduced to its columns keeps four points of each, and spans at most two columns more than its share.
    const std::int64_t perSlot = std::int64_t{scale.N} + 1;
    const std::int64_t columns = Columns(geometry) / scale.NP + 2;
    return std::int64_t{scale.NP} * std::min(perSlot, 4 * columns);
}

std::int64_t SteadyStatePointsBound(const PlotScale& scale, const TraceGeometry& geometry)
{
    if (scale.N < 1 || scale.NP < 1)
        return 0;
    const std::int64_t total = (std::int64_t{scale.N} + 1) * scale.NP;
    return std::min(total, 4 * (Columns(geometry) + 1));
}

Polyline SlotPolyline(std::span<const double> iserie, const PlotScale& scale, std::int32_t k, double peak,
                       const TraceGeometry& geometry, bool reduce)
{
    return SlotRun(iserie, scale, k, peak, geometry, reduce, 1, std::int64_t{scale.N} + 1);
}

Polyline SlotViewPolyline(std::span<const double> values, const PlotScale& scale, std::int32_t k, double peak,
                           const TraceGeometry& geometry)
{
    if (!Drawable(values, scale))
        return {};
    const auto [first, last] = SamplesInView(scale, k, geometry.view);
    return SlotRun(values, scale, k, peak, geometry, true, first, last);
}

std::pair<std::int32_t, std::int32_t> SlotsInView(const PlotScale& scale, const ViewWindow& view)
{
    if (scale.N < 1 || scale.NP < 1)
        return {1, 0};
    // A slot's last sample lies one sample into the next slot, so the slot left of the view may reach into it.
    const std::int32_t first = std::max(scale.SlotAt(view.left - kFullScale / scale.NP / scale.N), 0) + 1;
    return {first, scale.SlotAt(view.right) + 1};
}

std::vector<Polyline> SteadyStatePolylines(std::span<const double> iserie, const PlotScale& scale, double peak,
                                            const TraceGeometry& geometry)
{
    if (!Drawable(iserie, scale))
        return {};
    return SteadyStateRun(iserie, scale, peak, geometry, 0, (std::int64_t{scale.N} + 1) * scale.NP - 1);
}

std::vector<Polyline> SteadyStateViewPolylines(std::span<const double> values, const PlotScale& scale, double peak,
                                                const TraceGeometry& geometry)
{
    if (!Drawable(values, scale))
        return {};
    const auto [firstSlot, lastSlot] = SlotsInView(scale, geometry.view);
    const std::int64_t perSlot = std::int64_t{scale.N} + 1;
    const std::int64_t first = (firstSlot - 1) * perSlot + SamplesInView(scale, firstSlot, geometry.view).first - 1;
    const std::int64_t last = (lastSlot - 1) * perSlot + SamplesInView(scale, lastSlot, geometry.view).second - 1;
    return SteadyStateRun(values, scale, peak, geometry, first, last);
}

} // namespace rlc
