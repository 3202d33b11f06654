#include "trace.h"

#include "fault.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rlc {

namespace {

constexpr double kFullScale = 100.0;   // plot units across and up the area
constexpr double kPeakHeight = 40.0;   // units from the zero axis to the peak
constexpr double kZeroAxis = 50.0;     // units from the bottom to zero current

// One slot's sample-to-point mapping, in the order of operations the trace is defined by.
class Slot {
public:
    Slot(std::span<const double> iserie, std::int32_t N, std::int32_t NP, std::int32_t k, double peak,
         const PlotGeometry& geometry)
        : m_iserie(iserie), m_N(N), m_width(kFullScale / NP), m_left(m_width * (k - 1)), m_peak(peak), m_k(k),
          m_geometry(geometry)
    {
    }

    float X(std::int64_t j) const { return static_cast<float>(m_left + (m_width * static_cast<double>(j)) / m_N); }

    float Y(std::int64_t j) const
    {
        const double i = m_iserie[static_cast<std::size_t>(j)];
        if (m_peak == 0.0)
            return static_cast<float>(kZeroAxis); // a circuit that carries no current draws on the zero axis
        const double y = (i * kPeakHeight) / m_peak + kZeroAxis;
        if (!std::isfinite(y))
            throw Fault(FaultKind::Overflow, "nel disegno del periodo " + std::to_string(m_k) +
                                                 ": la corrente del campione " + std::to_string(j) +
                                                 " supera l'intervallo dei numeri double una volta scalata.");
        return static_cast<float>(y);
    }

    QPointF Pixel(std::int64_t j) const { return UserToPixel(QPointF(X(j), Y(j)), m_geometry); }

    std::int64_t Column(std::int64_t j) const
    {
        return static_cast<std::int64_t>(std::floor(UserToPixel(QPointF(X(j), 0.0), m_geometry).x() *
                                                    m_geometry.devicePixelRatio));
    }

    double Current(std::int64_t j) const { return m_iserie[static_cast<std::size_t>(j)]; }

private:
    std::span<const double> m_iserie;
    std::int32_t m_N;
    double m_width;
    double m_left;
    double m_peak;
    std::int32_t m_k;
    PlotGeometry m_geometry;
};

} // namespace

QPointF UserToPixel(QPointF user, const PlotGeometry& geometry)
{
    return {user.x() * (geometry.size.width() - 1.0) / kFullScale,
            (kFullScale - user.y()) * (geometry.size.height() - 1.0) / kFullScale};
}

QPointF PixelToUser(QPointF pixel, const PlotGeometry& geometry)
{
    return {pixel.x() * kFullScale / std::max(1.0, geometry.size.width() - 1.0),
            kFullScale - pixel.y() * kFullScale / std::max(1.0, geometry.size.height() - 1.0)};
}

QPolygonF SlotPolyline(std::span<const double> iserie, std::int32_t N, std::int32_t NP, std::int32_t k, double peak,
                       const PlotGeometry& geometry, bool reduce)
{
    QPolygonF points;
    if (N < 1 || NP < 1 || iserie.size() < static_cast<std::size_t>(N) + 2)
        return points;
    const Slot slot(iserie, N, NP, k, peak, geometry);
    const std::int64_t last = std::int64_t{N} + 1;
    const std::int64_t firstColumn = slot.Column(1);
    const std::int64_t columns = slot.Column(last) - firstColumn + 1;
    if (!reduce || last <= 2 * columns) {
        points.reserve(static_cast<qsizetype>(last));
        for (std::int64_t j = 1; j <= last; ++j)
            points.append(slot.Pixel(j));
        return points;
    }

    // Each column's samples form one run: find its end from a linear guess, then settle it on the exact columns.
    points.reserve(static_cast<qsizetype>(4 * columns));
    const double samplesPerColumn = static_cast<double>(last) / static_cast<double>(columns);
    for (std::int64_t start = 1; start <= last;) {
        const std::int64_t column = slot.Column(start);
        std::int64_t end = std::clamp<std::int64_t>(
            start + static_cast<std::int64_t>(samplesPerColumn) - 1, start, last);
        while (end > start && slot.Column(end) > column)
            --end;
        while (end < last && slot.Column(end + 1) == column)
            ++end;
        std::int64_t low = start, high = start;
        for (std::int64_t j = start + 1; j <= end; ++j) {
            const double i = slot.Current(j);
            if (i < slot.Current(low))
                low = j;
            if (i > slot.Current(high))
                high = j;
        }
        std::int64_t picks[] = {start, std::min(low, high), std::max(low, high), end};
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
