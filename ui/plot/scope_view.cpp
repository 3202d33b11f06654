/*
 * Draws a graph the way an oscilloscope shows it and reads out the sample under the pointer.
 * BuildScope turns the samples into a ScopeDrawing of grid lines, polylines, colours and labels in
 * pixels, and PaintScope puts that drawing on a painter without touching the samples. ScopeOverlay
 * keeps the last drawing built and repaints from it, so Rebuild has to run after the graph or the
 * area's size changes. Traces and colours are matched by index, and labels by position, so the
 * building and painting halves must agree on their order.
 */
#include "plot/scope_view.h"

#include "plot/plot_view.h"
#include "plot/trace.h"
#include "widgets/si_text.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::ScopeView)
};

constexpr int kDigits = 4;
constexpr QColor kGrid(200, 200, 200);
constexpr QColor kCentre(140, 140, 140);
// The volt quantities come first and iserie last, so the red trace is painted over the others.
constexpr std::array<SampleColumn, 4> kOrder{SampleColumn::e, SampleColumn::vC, SampleColumn::vL, SampleColumn::iserie};

} // namespace

double RoundPerDivision(double peak, int divisions)
{
    const double half = divisions / 2.0;
    // Written as a negated comparison so that a NaN peak is caught as well as zero and negative
    // ones.
    if (!(peak > 0.0) || !std::isfinite(peak) || half <= 0.0)
        return 1.0;
    // With 8 divisions a peak of 25.2 needs at least 25.2 / 4 = 6.3 per division; the decade is 1,
    // and since 5 is too small the result is 10.
    const double least = peak / half;
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        // A hair of slack, so that a peak of exactly 2 V per division is not pushed to 5.
        if (m * decade >= least * (1.0 - 1e-12))
            return m * decade;
    // Reached only if rounding in the logarithm puts the decade too low, since least normally lies
    // below ten decades.
    return 10.0 * decade;
}

QString PerDivisionText(double perDivision, const QString& unit)
{
    return SiText(perDivision, unit, kDigits) + QStringLiteral("/div");
}

ScopeDrawing BuildScope(GraphSamples& samples, const DrawnGraph& drawn, QSizeF size)
{
    ScopeDrawing scope;
    const double w = size.width(), h = size.height();
    // The inclusive bound gives one line more than there are divisions, so both borders are drawn.
    for (int d = 0; d <= kScopeHorizontalDivisions; ++d) {
        const double x = w * d / kScopeHorizontalDivisions;
        scope.grid.emplace_back(x, 0.0, x, h);
    }
    for (int d = 0; d <= kScopeVerticalDivisions; ++d) {
        const double y = h * d / kScopeVerticalDivisions;
        scope.grid.emplace_back(0.0, y, w, y);
    }
    // Without samples the drawing holds the grid alone; PaintScope then finds no traces and no
    // labels and skips both.
    if (!samples.available())
        return scope;
    const QuantityValues peaks = samples.CommonPeaks();
    // One value serves the three voltages, so their heights can be compared directly on the
    // screen.
    const double volts = std::max({peaks[static_cast<std::size_t>(SampleColumn::e)],
                                   peaks[static_cast<std::size_t>(SampleColumn::vC)],
                                   peaks[static_cast<std::size_t>(SampleColumn::vL)]});
    scope.voltsPerDivision = RoundPerDivision(volts);
    scope.ampsPerDivision = RoundPerDivision(peaks[static_cast<std::size_t>(SampleColumn::iserie)]);
    const PlotScale scale = drawn.description.scale();
    // The full width in seconds is split evenly, so unlike the other two this value is not rounded
    // to 1, 2 or 5.
    scope.secondsPerDivision = scale.Seconds(kFullScale) / kScopeHorizontalDivisions;
    const double division = h / kScopeVerticalDivisions;
    // One reduction per quantity serves all periods, because Take empties it after each slot. The
    // ratio of 1 reduces per logical pixel.
    std::vector<ColumnReduction> reductions(kOrder.size(), ColumnReduction(1.0));
    scope.traces.assign(kOrder.size(), {});
    samples.ForEachPeriod(1, scale.NP, [&](std::int32_t k, const SampleBuffers& buffers) {
        for (std::size_t q = 0; q < kOrder.size(); ++q) {
            const std::span<const double> v = buffers.column(kOrder[q]);
            const double perDivision = kOrder[q] == SampleColumn::iserie ? scope.ampsPerDivision : scope.voltsPerDivision;
            for (std::int64_t j = 1; j <= scale.N; ++j) {
                const double x = scale.SampleX(k, j) / kFullScale * w;
                // Zero sits at mid-height and positive values go up: in an area 400 high, 10 V at
                // 5 V per division is 200 - 10 / 5 * 50 = 100.
                const double y = h / 2.0 - v[static_cast<std::size_t>(j)] / perDivision * division;
                // Limits stray values to one area height beyond either edge, so a stroke still
                // leaves the area but its coordinates stay bounded.
                reductions[q].Add(QPointF(x, std::clamp(y, -h, 2.0 * h)));
            }
            // Each slot is its own polyline, as the red trace's slots are.
            scope.traces[q].push_back(reductions[q].Take());
        }
    });
    for (const SampleColumn c : kOrder)
        scope.colours.push_back(TraceColour(c));
    // PaintScope picks these by position: volts at the left, amperes at the right, time at the
    // bottom.
    scope.labels << Tr::tr("e(t), vC, vL: %1").arg(PerDivisionText(scope.voltsPerDivision, QStringLiteral("V")))
                 << Tr::tr("iserie: %1").arg(PerDivisionText(scope.ampsPerDivision, QStringLiteral("A")))
                 << Tr::tr("tempo: %1").arg(PerDivisionText(scope.secondsPerDivision, QStringLiteral("s")));
    return scope;
}

void PaintScope(QPainter& painter, const ScopeDrawing& scope, QSizeF size, const QFont& font)
{
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    for (std::size_t g = 0; g < scope.grid.size(); ++g) {
        const QLineF& line = scope.grid[g];
        // Vertical lines are tested against the middle column and the others against the middle
        // row. The half pixel absorbs rounding in the division positions.
        const bool centre = std::abs(line.x1() - size.width() / 2.0) < 0.5 && line.x1() == line.x2()
                            ? true
                            : std::abs(line.y1() - size.height() / 2.0) < 0.5 && line.y1() == line.y2();
        // A pen of width 0 is cosmetic, so the grid stays one pixel thin whatever transform the
        // painter has.
        painter.setPen(QPen(centre ? kCentre : kGrid, 0.0, centre ? Qt::SolidLine : Qt::DotLine));
        painter.drawLine(line);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (std::size_t q = 0; q < scope.traces.size() && q < scope.colours.size(); ++q) {
        painter.setPen(QPen(scope.colours[q], 1.0));
        for (const QPolygonF& polyline : scope.traces[q])
            painter.drawPolyline(polyline);
    }
    // Smoothing is meant for the sloping traces only; the painter's own settings come back with
    // restore.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // The volt axis's value at the left, the ampere axis's at the right, the time's along the bottom.
    painter.setPen(Qt::black);
    if (scope.labels.size() >= 3) {
        painter.drawText(QRectF(4, 2, size.width() / 2, metrics.height()), Qt::AlignLeft | Qt::AlignTop, scope.labels[0]);
        painter.drawText(QRectF(size.width() / 2, 2, size.width() / 2 - 4, metrics.height()), Qt::AlignRight | Qt::AlignTop,
                         scope.labels[1]);
        painter.drawText(QRectF(4, size.height() - metrics.height() - 2, size.width() - 8, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignBottom, scope.labels[2]);
        // Each division line's value on both axes.
        const double division = size.height() / kScopeVerticalDivisions;
        for (int d = 1; d < kScopeVerticalDivisions; ++d) {
            // Counts divisions up from the zero line: with 8 of them, d = 1 gives 3 and d = 7
            // gives -3, so at 2 V per division those lines read 6 V and -6 V.
            const int steps = kScopeVerticalDivisions / 2 - d;
            if (steps == 0)
                continue;
            const double y = d * division;
            painter.drawText(QRectF(4, y - metrics.height(), size.width() / 3, metrics.height()),
                             Qt::AlignLeft | Qt::AlignBottom, SiText(steps * scope.voltsPerDivision, QStringLiteral("V"), kDigits));
            painter.drawText(QRectF(size.width() * 2 / 3, y - metrics.height(), size.width() / 3 - 4, metrics.height()),
                             Qt::AlignRight | Qt::AlignBottom, SiText(steps * scope.ampsPerDivision, QStringLiteral("A"), kDigits));
        }
    }
    painter.restore();
}

QString ScopeReadout(const GraphSample& sample)
{
    const auto value = [&](SampleColumn c) { return sample.values[static_cast<std::size_t>(c)]; };
    return Tr::tr("t = %1; e(t) = %2; vC = %3; vL = %4; iserie = %5")
        .arg(SiText(sample.seconds, QStringLiteral("s"), kDigits), SiText(value(SampleColumn::e), QStringLiteral("V"), kDigits),
             SiText(value(SampleColumn::vC), QStringLiteral("V"), kDigits),
             SiText(value(SampleColumn::vL), QStringLiteral("V"), kDigits),
             SiText(value(SampleColumn::iserie), QStringLiteral("A"), kDigits));
}

// Samples and drawn graph are held by reference, so both must outlive the overlay; the area owns
// it as its Qt parent.
ScopeOverlay::ScopeOverlay(QWidget& area, GraphSamples& samples, const DrawnGraph& drawn)
    : QWidget(&area), m_samples(samples), m_drawn(drawn)
{
    setObjectName(QStringLiteral("ScopeView"));
    // Without tracking, Qt sends move events only while a button is held, and the read-out would
    // not follow a bare pointer.
    setMouseTracking(true);
    setAccessibleName(Tr::tr("Vista oscilloscopio"));
    hide();
}

void ScopeOverlay::Rebuild()
{
    m_drawing = BuildScope(m_samples, m_drawn, QSizeF(size()));
    setAccessibleDescription(
        Tr::tr("Vista oscilloscopio: e(t) in grigio, vC in verde e vL in viola sullo stesso asse in volt, iserie in "
               "rosso sul suo asse in ampere; %1.")
            .arg(m_drawing.labels.join(QStringLiteral("; "))));
    update();
}

void ScopeOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintScope(painter, m_drawing, QSizeF(size()), font());
}

void ScopeOverlay::mouseMoveEvent(QMouseEvent* event)
{
    // Turns the pointer's position into plot units, 0 at the left edge and kFullScale at the
    // right; the lower bound of 1 avoids dividing by a zero width.
    const double x = event->position().x() / std::max(1, width()) * kFullScale;
    if (const std::optional<GraphSample> sample = m_samples.NearestSample(x)) {
        const QString text = ScopeReadout(*sample);
        // Kept as the widget's tooltip too, so Qt's own hover tooltip shows the same text as the
        // one put up at once below.
        setToolTip(text);
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
    }
}

} // namespace rlc
