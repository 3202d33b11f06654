/*
 * Turns a graph already drawn plus the user's view of it into pixel data and then paints that
 * data. BuildDecoration works out the frame, numbers, traces, legend and cursor panel as a
 * PlotDecoration, taking samples from GraphSamples and finished lines from the optional cache;
 * PaintDecoration then paints it without touching the samples. The flag replacesImage, set for a
 * zoomed or common-scale view, runs through both halves: with it the background, axis and iserie
 * are drawn afresh, without it they are left to the image beneath. A Fault while samples are
 * fetched leaves a decoration with fewer parts.
 */
#include "plot/view_drawing.h"
#include "view/cursors.h"
#include "view/plot_tools.h"

#include "plot/exact_overlay.h"
#include "core/fault.h"
#include "widgets/si_text.h"
#include "plot/trace.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <cmath>
#include <limits>

namespace rlc {

namespace {

// Lines are cut this far outside the plot, so that the pixels at its edge stay those the painter's own clip leaves.
constexpr double kClipMargin = 1.0;

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::PlotView)
};

constexpr QColor kBackground(255, 255, 192);
constexpr QColor kRed(255, 0, 0);
constexpr QColor kCursorA(0, 120, 120);
constexpr QColor kCursorB(220, 110, 0);
constexpr QColor kBoxFill(255, 255, 255, 230);
constexpr double kZoomedTick = 5.0;   // pixels, the ticks of a zoomed view
constexpr double kBoxPadding = 4.0;
constexpr double kBoxInset = 6.0;     // from the area's edges
constexpr double kSwatch = 18.0;      // the length of a legend line's colour sample
constexpr double kLabelGap = 3.0;

// The quantities drawn, iserie first, in the order the legend and the read-outs list them.
std::vector<SampleColumn> Shown(const PlotView& view)
{
    // iserie goes in without asking the view; the other three follow when the view shows them.
    // Traces, legend and read-outs walk this list, so its order keeps them matched.
    std::vector<SampleColumn> shown{SampleColumn::iserie};
    for (const SampleColumn c : {SampleColumn::vC, SampleColumn::vL, SampleColumn::e})
        if (view.Shows(c))
            shown.push_back(c);
    return shown;
}

std::size_t Index(SampleColumn c) { return static_cast<std::size_t>(c); }

bool Transient(const DrawnGraph& drawn) { return drawn.description.kind == GraphKind::Transient; }

// The peak slot k of quantity c is drawn with: its own, or the largest of all with the common scale.
struct Peaks {
    GraphSamples& samples;
    bool common;
    QuantityValues commonPeaks{};

    double At(std::int32_t k, SampleColumn c) const
    {
        return common ? commonPeaks[Index(c)] : samples.PeriodPeaks(k)[Index(c)];
    }
};

// Builds one TraceLines per quantity and appends them to the decoration at the very end, so a
// Fault thrown while periods are run leaves no half-filled traces behind. For a transient the loop
// over periods is the outer one, so that a period is run once for all quantities together.
void AddTraces(PlotDecoration& decoration, const DrawnGraph& drawn, GraphSamples& samples, const PlotView& view,
               const PlotGeometry& geometry, const Peaks& peaks)
{
    const std::vector<SampleColumn> shown = Shown(view);
    const PlotScale scale = drawn.description.scale();
    const bool whole = geometry.view.whole();
    const auto [first, last] = SlotsInView(scale, geometry.view);
    std::vector<TraceLines> traces;
    // Without replacesImage the retained drawing already shows iserie, so it gets no trace here.
    // The same test is repeated in both loops below; all three must agree, or t and u would point
    // at another quantity's lines.
    for (const SampleColumn c : shown)
        if (c != SampleColumn::iserie || decoration.replacesImage)
            traces.push_back({.colour = TraceColour(c), .dashed = false, .polylines = {}});
    std::size_t t = 0;
    for (const SampleColumn c : shown) {
        if (c == SampleColumn::iserie && !decoration.replacesImage)
            continue;
        if (!Transient(drawn)) {
            samples.ForEachPeriod(1, 1, [&](std::int32_t, const SampleBuffers& buffers) {
                const double peak = peaks.At(1, c);
                traces[t].polylines = whole ? SteadyStatePolylines(buffers.column(c), scale, peak, geometry)
                                            : SteadyStateViewPolylines(buffers.column(c), scale, peak, geometry);
            });
        }
        ++t;
    }
    if (Transient(drawn))
        samples.ForEachPeriod(first, last, [&](std::int32_t k, const SampleBuffers& buffers) {
            // The peaks are worked out from the buffers in hand. Slots start at 1 and slotPeaks at
            // 0, so slot 3 reads slotPeaks[2].
            const QuantityValues own = GraphSamples::PeaksOf(buffers, scale.N, drawn.slotPeaks[static_cast<std::size_t>(k - 1)]);
            std::size_t u = 0;
            for (const SampleColumn c : shown) {
                if (c == SampleColumn::iserie && !decoration.replacesImage)
                    continue;
                const double peak = peaks.common ? peaks.commonPeaks[Index(c)] : own[Index(c)];
                traces[u++].polylines.push_back(whole ? SlotPolyline(buffers.column(c), scale, k, peak, geometry)
                                                      : SlotViewPolyline(buffers.column(c), scale, k, peak, geometry));
            }
        });
    for (TraceLines& lines : traces)
        decoration.traces.push_back(std::move(lines));
}

// The zero axis and, for the whole view, the retained frame's ticks; a zoomed view's ticks come with its numbers.
void AddFrame(PlotDecoration& decoration, const PlotGeometry& geometry)
{
    const ViewWindow& v = geometry.view;
    const auto pixel = [&](double x, double y) { return UserToPixel({x, y}, geometry); };
    if (!decoration.replacesImage)
        return;
    // A zoomed view may lie wholly above or below the axis; zeroAxisRow then stays empty and no
    // line is painted. floor gives a whole pixel row, for example 149 for 149.6.
    if (kZeroAxis >= v.bottom && kZeroAxis <= v.top)
        decoration.zeroAxisRow = std::floor(pixel(0.0, kZeroAxis).y());
    if (!v.whole())
        return;
    ForEachFrameTick([&](double x1, double y1, double x2, double y2) {
        decoration.ticks.push_back({pixel(x1, y1), pixel(x2, y2)});
    });
}

// Numbered ticks at round steps of the time and the current the view spans, each with a tick of its own at the edge;
// the whole view's fixed ticks stay as the drawing has them.
void AddAxisNumbers(PlotDecoration& decoration, const DrawnGraph& drawn, const PlotGeometry& geometry, double iPeak)
{
    const ViewWindow& v = geometry.view;
    const PlotScale scale = drawn.description.scale();
    const double bottom = geometry.size.height() - 1.0;
    const TraceGeometry traced{.width = geometry.size.width(), .height = geometry.size.height(),
                               .devicePixelRatio = geometry.devicePixelRatio, .view = v};
    const NumberedAxes axes = ViewAxisNumbers(scale, traced, iPeak);
    decoration.timeStep = axes.timeStep;
    decoration.currentStep = axes.currentStep;
    decoration.timeSpan = {scale.Seconds(v.left), scale.Seconds(v.right)};
    // A height becomes a current by way of the peak, so with a peak of zero currentSpan stays
    // empty.
    if (iPeak > 0.0)
        decoration.currentSpan = {YToCurrent(v.bottom, iPeak), YToCurrent(v.top, iPeak)};
    for (const AxisNumber& number : axes.numbers) {
        const QString text = QString::fromStdString(number.text);
        if (number.vertical) {
            decoration.ticks.push_back({QPointF(0.0, number.at), QPointF(kZoomedTick, number.at)});
            decoration.labels.push_back({.at = QPointF(0.0, number.at), .text = text, .vertical = true});
        } else {
            decoration.ticks.push_back({QPointF(number.at, bottom), QPointF(number.at, bottom - kZoomedTick)});
            decoration.labels.push_back({.at = QPointF(number.at, bottom), .text = text, .vertical = false});
        }
    }
}

void AddLegend(PlotDecoration& decoration, const DrawnGraph& drawn, const PlotView& view, const QuantityValues& latest,
               const Peaks& peaks)
{
    const bool transient = Transient(drawn);
    if (!view.AnyTrace() && !(transient && view.commonScale))
        return;
    if (transient)
        decoration.legend.push_back({std::nullopt, QString::fromStdString(ScaleLegendLine(view.commonScale))});
    for (const SampleColumn c : Shown(view)) {
        // On their own scales the slots differ in peak, so the legend gives the latest slot's; the
        // flag passed on below is true in just that case.
        const double peak = peaks.common ? peaks.commonPeaks[Index(c)] : latest[Index(c)];
        decoration.legend.push_back(
            {TraceColour(c), QString::fromStdString(TraceLegendLine(c, peak, transient && !peaks.common))});
    }
}


} // namespace

QColor TraceColour(SampleColumn column)
{
    const Rgb c = QuantityColour(column);
    return {c.red, c.green, c.blue};
}

QString TraceColourName(SampleColumn column) { return QString::fromStdString(QuantityColourName(column)); }

QString TraceUnit(SampleColumn column) { return QString::fromStdString(rlc::QuantityUnit(column)); }

QString TraceName(SampleColumn column) { return QString::fromStdString(rlc::QuantityName(column)); }

// Walks the polylines segment by segment and gathers the inside parts in run, which is pushed when
// the line leaves the box. A line that crosses the box twice comes back as two polylines, with no
// stroke joining them along the edge. An empty polyline yields nothing.
std::vector<QPolygonF> ClipPolylines(const std::vector<QPolygonF>& polylines, const QRectF& box)
{
    std::vector<QPolygonF> clipped;
    // Liang and Barsky: the part of the segment from a to b inside the box, as the parameters t0 <= t1 along it.
    const auto clip = [&box](QPointF a, QPointF b, double& t0, double& t1) {
        // p holds the movement towards the sides and q the distance left to them, in the order
        // left, right, top, bottom. In a box from 0 to 10 both ways, the segment from (-5, 5) to
        // (15, 5) has p = -20, 20, 0, 0 and q = -5, 15, 5, 5, which gives t0 = 0.25 and t1 = 0.75:
        // the part from x = 0 to x = 10.
        const QPointF d = b - a;
        const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
        const double q[] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
        t0 = 0.0;
        t1 = 1.0;
        for (int k = 0; k < 4; ++k) {
            // The segment runs parallel to this side and cannot be divided by p, so q alone
            // decides: negative is outside, zero lies on the edge and still counts as inside.
            if (p[k] == 0.0) {
                if (q[k] < 0.0)
                    return false;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        return t0 <= t1;
    };
    for (const QPolygonF& points : polylines) {
        // A lone point has no segment, so the loop below would drop it.
        if (points.size() == 1) {
            if (box.contains(points.front()))
                clipped.push_back(points);
            continue;
        }
        QPolygonF run;
        for (qsizetype k = 1; k < points.size(); ++k) {
            const QPointF a = points[k - 1], b = points[k];
            double t0 = 0.0, t1 = 1.0;
            if (!clip(a, b, t0, t1)) {
                if (!run.isEmpty())
                    clipped.push_back(std::exchange(run, {}));
                continue;
            }
            // t0 above zero means that the segment enters from outside and opens a new run at the
            // crossing. With t0 at zero and points in run, a is already its last point and is not
            // added twice.
            if (run.isEmpty() || t0 > 0.0) {
                if (!run.isEmpty())
                    clipped.push_back(std::exchange(run, {}));
                run << (t0 > 0.0 ? a + t0 * (b - a) : a);
            }
            run << (t1 < 1.0 ? a + t1 * (b - a) : b);
            if (t1 < 1.0)
                clipped.push_back(std::exchange(run, {}));
        }
        if (!run.isEmpty())
            clipped.push_back(std::move(run));
    }
    return clipped;
}

QString ValuesLine(const QuantityValues& values, const PlotView& view)
{
    return QString::fromStdString(rlc::ValuesLine(values, Shown(view)));
}

CursorPanelLines CursorPanel(GraphSamples& samples, const PlotView& view)
{
    CursorPanelLines panel;
    std::optional<CursorReading> a, b;
    // A reading stays empty when its cursor is not set or no sample is found for it. A Fault at
    // either cursor returns an empty panel, even if the other was already read.
    try {
        if (view.cursorA)
            if (const std::optional<GraphSample> s = samples.NearestSample(*view.cursorA))
                a = CursorReading{.seconds = s->seconds, .values = s->values};
        if (view.cursorB)
            if (const std::optional<GraphSample> s = samples.NearestSample(*view.cursorB))
                b = CursorReading{.seconds = s->seconds, .values = s->values};
    } catch (const Fault&) {
        return panel; // the samples cannot be had again: no memory for a period
    }
    panel.cursorLines = (a ? 1 : 0) + (b ? 1 : 0);
    for (const std::string& line : CursorPanelTexts(a, b, Shown(view)))
        panel.lines << QString::fromStdString(line);
    return panel;
}

// Works in the order in which the parts depend on one another: peaks, then frame and numbers, then
// lines, then legend. What was added before a Fault stays, so a view whose lines fail still has
// its frame and numbers. The cursors come after the try block because CursorPanel catches its own
// Fault.
PlotDecoration BuildDecoration(const DrawnGraph& drawn, GraphSamples& samples, const PlotView& view,
                               const PlotGeometry& geometry, bool exactShown, ViewLinesCache* cache)
{
    PlotDecoration decoration;
    // Without a slot peak there is nothing to scale by, and slotPeaks.back() below needs a list
    // that is not empty.
    if (drawn.slotPeaks.empty())
        return decoration;
    PlotGeometry shown = geometry;
    shown.view = view.window;
    const bool transient = Transient(drawn);
    const bool common = transient && view.commonScale;
    // The retained drawing fits just the whole view with the slots on their own scales; another
    // window or the common scale has to be drawn in its place.
    decoration.replacesImage = !view.window.whole() || common;
    try {
        Peaks peaks{.samples = samples, .common = common, .commonPeaks = {}};
        if (common)
            peaks.commonPeaks = samples.CommonPeaks();
        const auto lastSlot = static_cast<std::int32_t>(transient ? drawn.slotPeaks.size() : 1);
        const QuantityValues latest = samples.available() ? samples.PeriodPeaks(lastSlot) : QuantityValues{};
        const double iPeak = common ? *drawn.CommonPeak()
                                    : drawn.slotPeaks.back();
        AddFrame(decoration, shown);
        if (view.numberedAxes || !view.window.whole())
            AddAxisNumbers(decoration, drawn, shown, iPeak);
        // Holds what the lines are matched by; cursors and numbered axes are left out because they
        // change no line. exactShown is joined with replacesImage since the exact solution is made
        // here just for a view drawn whole, and toggling it otherwise must not cost a hit.
        const ViewLinesCache::Key key{.traces = view.traces, .window = view.window, .commonScale = common,
                                      .exactShown = exactShown && decoration.replacesImage,
                                      .slotCount = drawn.slotPeaks.size(), .size = geometry.size};
        if (cache && cache->m_key == key) {
            decoration.traces = cache->m_traces;
        } else {
            if (cache)
                cache->Reset(); // lines half made by a fault are never kept
            if (decoration.replacesImage || view.AnyTrace())
                AddTraces(decoration, drawn, samples, view, shown, peaks);
            if (key.exactShown) {
                // ExactPolylines is given a DrawnGraph, so the common scale is passed on through a
                // copy in which all slots carry the common peak; drawn itself stays unchanged.
                DrawnGraph scaled{.description = drawn.description, .slotPeaks = drawn.slotPeaks,
                                  .keepsSamples = false, .periods = {}, .period = {}};
                if (common)
                    std::fill(scaled.slotPeaks.begin(), scaled.slotPeaks.end(), iPeak);
                decoration.traces.push_back(
                    {.colour = kExactColour, .dashed = true, .polylines = ExactPolylines(scaled, shown)});
            }
            // A zoomed view's lines run past its edges; cut there, they stay inside the frame on every device.
            if (decoration.replacesImage) {
                const QRectF box(QPointF(-kClipMargin, -kClipMargin),
                                 geometry.size + QSizeF(2 * kClipMargin, 2 * kClipMargin));
                for (TraceLines& trace : decoration.traces)
                    trace.polylines = ClipPolylines(trace.polylines, box);
            }
            // Stored after the cut, so a hit can be painted as it is. A Fault above skips this,
            // and the cache stays reset.
            if (cache) {
                cache->m_key = key;
                cache->m_traces = decoration.traces;
            }
        }
        AddLegend(decoration, drawn, view, latest, peaks);
    } catch (const Fault&) {
        // Samples that cannot be had again (no memory for a period) or heights that cannot be drawn: no lines for them.
    }
    // A cursor not set becomes NaN rather than being left out, so index 0 stays A and index 1
    // stays B. The height 0.0 is a filler, as just the x is used.
    const auto column = [&](const std::optional<double>& x) {
        return x ? UserToPixel({*x, 0.0}, shown).x() : std::numeric_limits<double>::quiet_NaN();
    };
    if (view.AnyCursor()) {
        decoration.cursorColumns = {column(view.cursorA), column(view.cursorB)};
        CursorPanelLines panel = CursorPanel(samples, view);
        decoration.panel = std::move(panel.lines);
        decoration.panelCursorLines = panel.cursorLines;
    }
    return decoration;
}

namespace {

// A box of text lines at a corner of the area, each line after an optional colour sample.
void PaintBox(QPainter& painter, const std::vector<LegendLine>& lines, QSizeF size, bool right)
{
    if (lines.empty())
        return;
    const QFontMetricsF metrics(painter.font());
    const bool swatches = std::any_of(lines.begin(), lines.end(), [](const LegendLine& l) { return l.colour.has_value(); });
    const double indent = swatches ? kSwatch + kLabelGap : 0.0;
    double width = 0.0;
    for (const LegendLine& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line.text) + (line.colour ? indent : 0.0));
    const double height = metrics.height() * static_cast<double>(lines.size());
    // A right-hand box is measured back from the far edge: in an area 400 wide, text 100 wide puts
    // its left side at 400 - 6 - 100 - 8 = 286, and its width of 108 ends at 394, six short of the
    // edge.
    const QRectF box(right ? size.width() - kBoxInset - width - 2 * kBoxPadding : kBoxInset, kBoxInset,
                     width + 2 * kBoxPadding, height + 2 * kBoxPadding);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(kBoxFill);
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    double y = box.top() + kBoxPadding;
    for (const LegendLine& line : lines) {
        double x = box.left() + kBoxPadding;
        if (line.colour) {
            painter.setPen(QPen(*line.colour, 2.0));
            const double middle = y + metrics.height() / 2;
            painter.drawLine(QPointF(x, middle), QPointF(x + kSwatch, middle));
            x += indent;
        }
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x, y + metrics.ascent()), line.text);
        y += metrics.height();
    }
}

void PaintLabels(QPainter& painter, const std::vector<AxisLabel>& labels, QSizeF size)
{
    const QFontMetricsF metrics(painter.font());
    for (const AxisLabel& label : labels) {
        const double width = metrics.horizontalAdvance(label.text);
        QPointF at;
        // The point is the start of the text's baseline. Lowering it by about half the ascent
        // centres a vertical number on its tick; a time is centred across its tick, raised above
        // it and shifted sideways near the ends.
        if (label.vertical)
            at = {kZoomedTick + kLabelGap, label.at.y() + metrics.ascent() / 2 - 1};
        else
            at = {std::clamp(label.at.x() - width / 2, kLabelGap, size.width() - width - kLabelGap),
                  label.at.y() - kZoomedTick - kLabelGap};
        const QRectF box(at.x() - 1, at.y() - metrics.ascent(), width + 2, metrics.height());
        painter.fillRect(box, kBoxFill);
        painter.setPen(Qt::black);
        painter.drawText(at, label.text);
    }
}

} // namespace

// Paints from back to front: background and frame, traces, cursors, numbers, then the two boxes,
// so that the text ends up above the lines. The painter's state is saved and restored because
// pens, brush, font and hints change on the way.
void PaintDecoration(QPainter& painter, const PlotDecoration& decoration, QSizeF size, const QColor& buttonText,
                     const QFont& font, bool axisNumbers)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    if (decoration.replacesImage) {
        painter.fillRect(QRectF(QPointF(0, 0), size), kBackground);
        painter.setPen(QPen(buttonText, 0));
        for (const QLineF& tick : decoration.ticks)
            painter.drawLine(tick);
        if (decoration.zeroAxisRow) {
            painter.setPen(QPen(kRed, 0));
            painter.drawLine(QPointF(0, *decoration.zeroAxisRow), QPointF(size.width() - 1, *decoration.zeroAxisRow));
        }
    } else {
        // With the retained drawing kept, ticks come from AddAxisNumbers alone, since AddFrame
        // adds none.
        painter.setPen(QPen(buttonText, 0));
        for (const QLineF& tick : decoration.ticks)
            painter.drawLine(tick);
    }
    for (const TraceLines& trace : decoration.traces) {
        QPen pen(trace.colour, 1.0);
        // Cosmetic keeps the line one pixel wide whatever the painter's transform. Dash lengths
        // count in pen widths, so the pattern is four pixels drawn and four left out.
        pen.setCosmetic(true);
        if (trace.dashed)
            pen.setDashPattern({4.0, 4.0});
        painter.setPen(pen);
        // A slot narrower than a pixel column draws a few pixels: joined per column, each is drawn within one of them.
        // A dashed line's dashes start again at each polyline, so its slots are drawn each on its own.
        const std::vector<QPolygonF> joined = trace.dashed ? std::vector<QPolygonF>{}
                                                           : JoinNarrowPolylines(trace.polylines, ratio);
        for (const QPolygonF& points : trace.dashed ? trace.polylines : joined)
            painter.drawPolyline(points);
    }
    const QFontMetricsF metrics(font);
    for (std::size_t c = 0; c < decoration.cursorColumns.size(); ++c) {
        const double x = decoration.cursorColumns[c];
        // Skips a cursor that is not set, its column being NaN, and one that the zoom has moved
        // out of the plot.
        if (!std::isfinite(x) || x < -1.0 || x > size.width())
            continue;
        const QColor colour = c == 0 ? kCursorA : kCursorB;
        painter.setPen(QPen(colour, 0));
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height() - 1));
        const QString name = c == 0 ? QStringLiteral("A") : QStringLiteral("B");
        painter.drawText(QPointF(x + kLabelGap, size.height() - kZoomedTick - 2 * kLabelGap - metrics.height()), name);
    }
    if (axisNumbers)
        PaintLabels(painter, decoration.labels, size);
    // Panel lines become legend lines without a colour, so that PaintBox serves both, the panel at
    // the left and the legend at the right.
    std::vector<LegendLine> panel;
    for (const QString& line : decoration.panel)
        panel.push_back({std::nullopt, line});
    PaintBox(painter, panel, size, false);
    PaintBox(painter, decoration.legend, size, true);
    painter.restore();
}

} // namespace rlc
