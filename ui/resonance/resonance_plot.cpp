/*
 * Draws the resonance curve as a chart and shows it in a widget with a cursor moved by mouse or
 * keys. ChartMapping turns frequency and current into pixels and pixels back into frequency;
 * ResonanceChart owns a curve with its mapping and paints them; ResonancePlot keeps such a chart
 * beside an image rendered from it, so a repaint copies the image and draws only the cursor anew.
 * New curves and new axes both end in SetChart, which replaces chart and image together and
 * carries the cursor over by frequency. Two further functions word the analysis as text lines.
 */
#include "resonance/resonance_plot.h"
#include "view/resonance_texts.h"

#include "widgets/accessibility.h"
#include "widgets/controls.h"
#include "core/fault.h"
#include "core/number_text.h"
#include "plot/plot_scale.h"
#include "plot/trace.h"
#include "widgets/si_text.h"
#include "simulation/step_stability.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintDevice>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <utility>

namespace rlc {

namespace {

// The chart's marks, band notes and read-out, translated in the context rlc::ResonancePlot.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::ResonancePlot)
};

constexpr double kMarginLeft = 64.0;   // room for the current's tick labels and the axis title
constexpr double kMarginRight = 16.0;
constexpr double kMarginTop = 24.0;    // room for the labels of the vertical marks
constexpr double kMarginBottom = 42.0; // room for the frequency's tick labels and the axis title
constexpr double kHeadroom = 1.08;     // the highest current stays this far under the top
constexpr int kCurrentTicks = 5;       // about this many steps up the current axis
constexpr int kMaxDecadesForSteps = 3; // over more decades only the powers of ten are numbered
constexpr int kLinearFrequencyTicks = 8; // about this many numbered frequencies on a linear axis
constexpr int kTickDigits = 3;
constexpr int kReadoutDigits = 4;
constexpr double kDotRadius = 2.2;
constexpr double kTriangle = 4.0;      // half width of a sub-resonance's mark
constexpr double kLabelGap = 4.0;
constexpr double kLegendSample = 26.0; // the length of a legend entry's line
constexpr int kCursorStepsAcross = 10; // Shift moves the cursor by this fraction of the points

constexpr QColor kBackground(255, 255, 255);
constexpr QColor kGridMajor(205, 205, 205);
constexpr QColor kGridMinor(232, 232, 232);
constexpr QColor kAxisText(0, 0, 0);
constexpr QColor kSimulated(230, 0, 0);
constexpr QColor kMeasured(0, 130, 60); // measured peaks: a green of their own beside the red, blue and grey
constexpr double kMeasuredHalf = 3.5;   // half the side of a measured point's square
constexpr QColor kExact(20, 50, 150);
constexpr QColor kFirstHarmonic(20, 120, 40);
constexpr QColor kResonanceMark(90, 90, 90);
constexpr QColor kMainFrequencyMark(170, 0, 170);
constexpr QColor kBandMark(200, 110, 0);
constexpr QColor kCursor(0, 0, 160);

QString Scientific4(double value) { return QString::fromStdString(FormatNumber(value, NumberFormat::Scientific4)); }

QString Scientific2(double value) { return QString::fromStdString(FormatNumber(value, NumberFormat::Scientific2)); }

QString Hertz(double f, int digits) { return SiText(f, QStringLiteral("Hz"), digits); }

// The spoken form spells the unit out for a screen reader, the other is for the eye. A point whose
// value faulted says so instead of showing a zero.
QString Amperes(const std::optional<double>& value, bool spoken)
{
    if (!value)
        return Tr::tr("nessun valore");
    return spoken ? SpokenSiText(*value, QStringLiteral("ampere"), kReadoutDigits)
                  : SiText(*value, QStringLiteral("A"), kReadoutDigits);
}

// The maximum over the swept points, the refined maxima and the added points, from which both
// current scales are built. A missing value counts as 0 and a non-finite one is passed over, so a
// faulted point cannot spoil the axis. Measured peaks do not take part: they leave the scale to
// the curve.
double HighestCurrent(const ResonanceCurve& curve)
{
    double highest = 0.0;
    for (const SweepPoint& point : curve.sweep.points)
        for (const double value : {point.simulated.value_or(0.0), point.exact.value_or(0.0), point.firstHarmonic})
            if (std::isfinite(value))
                highest = std::max(highest, value);
    // A refined maximum can lie between two swept points and rise above both.
    for (const CurvePoint& point : curve.sweep.exactMaxima)
        if (std::isfinite(point.exact))
            highest = std::max(highest, point.exact);
    for (const SweepPoint& point : curve.sweep.addedPoints)
        if (point.simulated && std::isfinite(*point.simulated))
            highest = std::max(highest, *point.simulated);
    return highest;
}

// With nothing above zero the step is that of an axis up to 1 A, so it does not collapse to 0.
// CurrentTop and CurrentTicks both take their step from here, which keeps the ticks in line with
// the top.
double CurrentStep(double highest) { return NiceStep(highest > 0.0 ? highest * kHeadroom : 1.0, kCurrentTicks); }

double CurrentTop(const ResonanceCurve& curve)
{
    const double highest = HighestCurrent(curve);
    const double step = CurrentStep(highest);
    // Rounded up to whole steps, and at least one. If the highest is 1 A and the step 0.2 A, 1.08
    // / 0.2 = 5.4 becomes 6 steps and the top 1.2 A.
    return std::max(step, std::ceil(highest * kHeadroom / step) * step);
}

// What the margins leave for the curves: a chart 760 wide keeps 680. Mapping, clipping and the
// test of the mouse's position all go by this rectangle.
QRectF DataArea(QSize size)
{
    return {kMarginLeft, kMarginTop, size.width() - kMarginLeft - kMarginRight,
            size.height() - kMarginTop - kMarginBottom};
}

ChartMapping MappingOf(const ResonanceCurve& curve, QSize size, ResonanceAxes axes)
{
    const std::vector<SweepPoint>& points = curve.sweep.points;
    const double from = points.empty() ? 1.0 : points.front().f;
    // The mapping divides by the span of the axis, so fewer than two points get a decade of their
    // own: none gives 1 to 10 Hz, a single one at 50 Hz gives 50 to 500 Hz. Likewise the 1e-300
    // below keeps a dB axis from dividing by a top of 0.
    const double to = points.size() < 2 ? from * 10.0 : points.back().f;
    // In dB the top is the highest current itself: 0 dB is the curve's peak.
    return {DataArea(size), from, to, axes.decibel ? std::max(HighestCurrent(curve), 1e-300) : CurrentTop(curve), axes};
}

// The device pixels to a pixel of what `painter` draws on: the columns a curve is reduced to.
qreal DeviceRatio(const QPainter& painter)
{
    // A painter without a device counts as ratio 1, and a smaller ratio is raised to it, so curves
    // are not reduced more coarsely than one logical pixel.
    return painter.device() ? std::max<qreal>(painter.device()->devicePixelRatioF(), 1.0) : 1.0;
}

// The polyline of one curve, broken where it has no value, reduced per device pixel column as the waveform's traces
// are (each column's first, lowest, highest and last point), so that a million points make a figure of a few
// thousand that stays within a pixel of the whole curve.
template <class ValueOf>
void DrawBrokenLine(QPainter& painter, const ChartMapping& mapping, const std::vector<SweepPoint>& points,
                    const ValueOf& valueOf)
{
    ColumnReduction run(DeviceRatio(painter));
    // Ends the piece gathered so far. A piece of a single point makes no line and is not drawn.
    const auto flush = [&] {
        const QPolygonF line = run.Take();
        if (line.size() > 1)
            painter.drawPolyline(line);
    };
    for (const SweepPoint& point : points) {
        const std::optional<double> value = valueOf(point);
        // A missing or non-finite value ends the piece, so the curve shows a gap rather than a
        // line bridging the fault.
        if (value && std::isfinite(*value))
            run.Add(mapping.ToPixel(point.f, *value));
        else
            flush();
    }
    // The last piece has no gap after it to end it.
    flush();
}

QPen LinePen(QColor color, qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, width, style);
    // Qt's default square cap would lengthen each line and each dash by half the pen's width at
    // both ends.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// A vertical mark across the data area with its name beside it above the top, to the left or the right.
void DrawVerticalMark(QPainter& painter, const ChartMapping& mapping, double f, const QString& name, QColor color,
                      Qt::PenStyle style, bool labelLeft)
{
    const QRectF area = mapping.area();
    // The current passed has no effect on x, and 0 is accepted on a dB axis too.
    const double x = mapping.ToPixel(f, 0.0).x();
    // DrawMarks runs after the clip is lifted, so a frequency off the axis has to be dropped here
    // or its line would cross the margins.
    if (x < area.left() || x > area.right())
        return;
    painter.setPen(LinePen(color, 1.0, style));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(name);
    const double left = labelLeft ? x - kLabelGap / 2 - width : x + kLabelGap / 2;
    painter.setPen(color);
    painter.drawText(QPointF(left, area.top() - kLabelGap - metrics.descent()), name);
}

} // namespace

QString SimulationPeakNote(const ResonanceCurve& curve)
{
    const ResonanceSweep& sweep = curve.sweep;
    // The note looks only within a factor of two of fris, so for 50 Hz from 25 to 100 Hz. Of equal
    // maxima the first is kept.
    const double fris = sweep.resonance.fris;
    // The highest refined maximum about fris, where a simulated point was added.
    const CurvePoint* top = nullptr;
    for (const CurvePoint& m : sweep.exactMaxima)
        if (m.f >= fris / 2.0 && m.f <= fris * 2.0 && (!top || m.exact > top->exact))
            top = &m;
    if (!top)
        return {};
    // At its own added point, or at a point asked for that fell on it.
    const SweepPoint* at = nullptr;
    // The match is by exact equality, so it takes a point that carries the very same double as the
    // maximum. The added points are searched first, and the first match wins.
    for (const std::vector<SweepPoint>* points : {&sweep.addedPoints, &sweep.points})
        for (const SweepPoint& point : *points)
            if (!at && point.f == top->f)
                at = &point;
    // Without a simulated value at the maximum there is nothing to compare with the exact one, and
    // the legend gets no note.
    if (!at || !at->simulated)
        return {};
    // By the 1/N law named in the text, an error of 5 % at N = 1000 would need about N = 5000 to
    // come down to 1 %. Where no estimate comes back the note is left out.
    const std::optional<std::int64_t> N = EstimatedNWithinOnePercent(*at->simulated, top->exact, sweep.parameters.N);
    if (!N)
        return {};
    return Tr::tr("Al massimo della curva esatta (f = %1) la simulazione con N = %2 dà %3 contro %4: N = %5 la "
                  "porterebbe entro l'1 % (stima dalla legge 1/N).")
        .arg(SiText(top->f, QStringLiteral("Hz"), kReadoutDigits))
        .arg(sweep.parameters.N)
        .arg(SiText(*at->simulated, QStringLiteral("A"), kReadoutDigits), SiText(top->exact, QStringLiteral("A"), kReadoutDigits))
        .arg(*N);
}

QString BandLine(const ResonanceCurve& curve)
{
    const ResonanceAnalysis& a = curve.analysis;
    const QString qris = Scientific2(curve.sweep.resonance.Qris);
    // Band edges and measured Q both hang on the peak, so without one the line gives Qris alone.
    if (!a.fPeak)
        return Tr::tr("La curva esatta non ha un massimo fra fris/2 e 2·fris: banda a metà potenza "
                      "e Q misurato non determinati; Qris = %1.")
            .arg(qris);
    // An edge has three outcomes: found, with its frequency; beyond the swept range, with the side
    // it lies on; or not determined.
    const auto edge = [](const BandEdge& e, const QString& name) {
        if (e.f)
            return QStringLiteral("%1 = %2 Hz").arg(name, Scientific4(*e.f));
        if (e.beyondRange)
            return e.aboveRange ? Tr::tr("%1 sopra l'intervallo").arg(name) : Tr::tr("%1 sotto l'intervallo").arg(name);
        return Tr::tr("%1 non determinata").arg(name);
    };
    const QString f1 = edge(a.f1, QStringLiteral("f1"));
    const QString f2 = edge(a.f2, QStringLiteral("f2"));
    // With fris at 50 Hz and edges at 45 and 55 Hz the quotient is 50 / 10 = 5.
    const QString q = a.measuredQ ? Tr::tr("Q misurato = fris/(f2 − f1) = %1").arg(Scientific2(*a.measuredQ))
                                  : Tr::tr("Q misurato non determinato");
    return Tr::tr("Banda a metà potenza della curva esatta: %1, %2; %3, Qris = %4.").arg(f1, f2, q, qris);
}

ChartMapping::ChartMapping(QRectF area, double fFrom, double fTo, double iTop, ResonanceAxes axes)
    : m_area(area), m_iTop(iTop), m_axes(axes)
{
    // The ends are kept in X's units, which FrequencyAt turns back with a power of ten on a
    // logarithmic axis: 100 Hz is kept as 2. X depends on the scale, so m_axes has to be set
    // before these two calls.
    m_from = X(fFrom);
    m_to = X(fTo);
}

QPointF ChartMapping::ToPixel(double f, double i) const
{
    // Plain interpolation in X's units: on a logarithmic axis from 1 to 100 Hz, 10 Hz falls in the
    // middle. Nothing is clamped, so a frequency off the axis gives an x outside the area.
    const double x = m_area.left() + (X(f) - m_from) / (m_to - m_from) * m_area.width();
    // A dB axis runs from kResonanceFloorDb below the top to the top; lower currents rest on its floor.
    const double share = !m_axes.decibel ? i / m_iTop
                         : i > 0.0      ? std::max(0.0, 1.0 + 20.0 * std::log10(i / m_iTop) / kResonanceFloorDb)
                                        : 0.0;
    // Pixels grow downwards, hence the subtraction. A tenth of the top is 20 dB down and has the
    // share 1 - 20 / kResonanceFloorDb; zero and negative currents never reach the logarithm. A
    // current over the top lands above the area, and callers clip or skip it.
    const double y = m_area.bottom() - share * m_area.height();
    return {x, y};
}

double ChartMapping::FrequencyAt(double x) const
{
    // The x of ToPixel solved for f. A pixel outside the area is extrapolated, not clamped.
    const double v = m_from + (x - m_area.left()) / m_area.width() * (m_to - m_from);
    return m_axes.logFrequency ? std::pow(10.0, v) : v;
}

// The mapping is built from m_curve, because the parameter has been moved from by then. Members
// are initialised in the order they are declared, so m_curve has to stay declared before
// m_mapping.
ResonanceChart::ResonanceChart(ResonanceCurve curve, QSize size, ResonanceAxes axes)
    : m_curve(std::move(curve)), m_size(size), m_mapping(MappingOf(m_curve, size, axes))
{
}

QStringList ResonanceChart::LegendEntries()
{
    // DrawLegend picks each sample by its index, so this order is fixed: dots, solid line, dashed
    // line.
    return {Tr::tr("simulata (calcola valori)"), Tr::tr("esatta"), Tr::tr("prima armonica")};
}

// Painted from back to front: the grid and axes, the curves over them, then the marks and the
// legend on top. The outer save and restore hand the painter back as it came, so PaintFigure can
// go on drawing round the chart.
void ResonanceChart::Paint(QPainter& painter) const
{
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(m_size)), kBackground);
    painter.setFont(ControlFont());
    // Without antialiasing the straight lines of the grid and the frame stay sharp on whole
    // pixels; the curves need it and turn it on below.
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawGrid(painter);
    DrawAxes(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Keeps whatever the mapping places outside the axes, such as a measured peak above the top,
    // out of the margins.
    painter.setClipRect(m_mapping.area());
    DrawFirstHarmonic(painter);
    DrawExact(painter);
    DrawSimulated(painter);
    DrawMeasured(painter);
    DrawBand(painter);
    DrawSubResonances(painter);
    // The names of the marks stand above the data area, where the clip would cut them off.
    painter.setClipping(false);
    DrawMarks(painter);
    DrawLegend(painter);
    painter.restore();
}

QImage ResonanceChart::Render(qreal ratio) const
{
    // A new QImage holds uninitialised pixels, so this relies on Paint filling the background
    // before anything else.
    QImage image(m_size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    Paint(painter);
    return image;
}

std::vector<double> ResonanceChart::CurrentTicks() const
{
    // The ticks are currents on either scale, so the grid and the labels can both place them
    // through ToPixel. On a dB axis the tick at -20 dB is a tenth of the top.
    std::vector<double> ticks;
    if (m_mapping.axes().decibel) {
        // Every 10 dB from the floor to the peak.
        for (int db = -static_cast<int>(kResonanceFloorDb); db <= 0; db += 10)
            ticks.push_back(m_mapping.iTop() * std::pow(10.0, db / 20.0));
        return ticks;
    }
    const double step = CurrentStep(HighestCurrent(m_curve));
    // Multiplying by k avoids the error that repeated adding would build up, and the small margin
    // keeps rounding from losing the tick at the very top.
    for (int k = 0; k * step <= m_mapping.iTop() * (1.0 + 1e-9); ++k)
        ticks.push_back(k * step);
    return ticks;
}

std::vector<double> ResonanceChart::LinearTicks(double from, double to)
{
    const double step = NiceStep(to - from, kLinearFrequencyTicks);
    std::vector<double> ticks;
    // Begins at the first multiple of the step inside the range: from 12 to 98 Hz with a step of
    // 10 the ticks run from 20 to 90.
    for (double f = std::ceil(from / step) * step; f <= to * (1.0 + 1e-12); f += step)
        ticks.push_back(f);
    return ticks;
}

void ResonanceChart::DrawGrid(QPainter& painter) const
{
    const QRectF area = m_mapping.area();
    // The ends come from the mapping and not from the sweep, so a curve without points still gets
    // its grid.
    const double from = m_mapping.FrequencyAt(area.left()), to = m_mapping.FrequencyAt(area.right());
    const auto vertical = [&](double f, QColor colour) {
        const double x = std::round(m_mapping.ToPixel(f, 0.0).x());
        // Rounded to a whole pixel to stay sharp. Lines on the border are left to the frame, and
        // those beyond it are the surplus of the decade loop below.
        if (x <= area.left() || x >= area.right())
            return;
        painter.setPen(QPen(colour, 0.0));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    };
    if (m_mapping.axes().logFrequency) {
        // Whole decades that cover the range: for 3 to 200 Hz the exponents run from 0 to 3, and
        // the lines at 1, 2 and from 300 Hz up are dropped by the test in vertical.
        for (int decade = static_cast<int>(std::floor(std::log10(from))); decade <= std::ceil(std::log10(to)); ++decade)
            for (int m = 1; m <= 9; ++m)
                vertical(m * std::pow(10.0, decade), m == 1 ? kGridMajor : kGridMinor);
    } else {
        for (const double f : LinearTicks(from, to))
            vertical(f, kGridMajor);
    }
    painter.setPen(QPen(kGridMajor, 0.0));
    for (const double i : CurrentTicks()) {
        const double y = std::round(m_mapping.ToPixel(from, i).y());
        if (y > area.top() && y < area.bottom())
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
}

void ResonanceChart::DrawAxes(QPainter& painter) const
{
    const QRectF area = m_mapping.area();
    const QFontMetricsF metrics(painter.font());
    painter.setPen(QPen(kAxisText, 0.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    // The current: each step numbered with its unit, or its dB below the peak, left of the area.
    for (const double i : CurrentTicks()) {
        const double y = m_mapping.ToPixel(m_mapping.FrequencyAt(area.left()), i).y();
        // Undoes the power in CurrentTicks, a tenth of the top giving -20 again; lround clears the
        // residue of the two conversions.
        const QString label = m_mapping.axes().decibel
                                  ? QStringLiteral("%1 dB").arg(std::lround(20.0 * std::log10(i / m_mapping.iTop())))
                                  : SiText(i, QStringLiteral("A"), kTickDigits);
        // From the chart's left border to a gap before the area, centred on the tick, so
        // right-aligned labels of different lengths end in one line.
        const QRectF box(0, y - metrics.height() / 2, area.left() - kLabelGap, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
        painter.drawLine(QPointF(area.left() - 3, y), QPointF(area.left(), y));
    }

    // The frequency: 1, 2 and 5 times each power of ten, or the powers alone over many decades; the ends if no two fit.
    const double from = m_mapping.FrequencyAt(area.left()), to = m_mapping.FrequencyAt(area.right());
    // From 1 to 500 Hz is about 2.7 decades and gets the 2s and 5s too; from 1 Hz to 100 kHz is 5,
    // and only the powers of ten are numbered. The tolerances below keep a tick at an end of the
    // axis whose frequency came back from the mapping slightly off.
    const bool steps = std::log10(to / from) <= kMaxDecadesForSteps;
    std::vector<double> ticks;
    if (m_mapping.axes().logFrequency) {
        for (int decade = static_cast<int>(std::floor(std::log10(from))); decade <= std::ceil(std::log10(to)); ++decade)
            for (const double m : {1.0, 2.0, 5.0})
                if (const double f = m * std::pow(10.0, decade); (m == 1.0 || steps) && f >= from * (1 - 1e-12) &&
                                                                  f <= to * (1 + 1e-12))
                    ticks.push_back(f);
    } else {
        ticks = LinearTicks(from, to);
    }
    // A range such as 2.1 to 4.9 Hz holds none of these values, and an axis needs two numbers to
    // be read.
    if (ticks.size() < 2)
        ticks = {from, to};
    // The right end of the last label written, starting so far left that the first label is always
    // written.
    double lastRight = -1e9;
    for (const double f : ticks) {
        const double x = m_mapping.ToPixel(f, 0.0).x();
        const QString label = Hertz(f, kTickDigits);
        const double width = metrics.horizontalAdvance(label);
        // Centred under its tick, but pushed inwards where it would run over the chart's border.
        const double left = std::clamp(x - width / 2, 0.0, m_size.width() - width);
        // Drawn before the test for overlap, so a tick whose label has no room keeps its stroke.
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 3));
        if (left < lastRight + kLabelGap)
            continue;
        painter.drawText(QPointF(left, area.bottom() + 4 + metrics.ascent()), label);
        lastRight = left + width;
    }
    const QString fTitle = m_mapping.axes().logFrequency ? Tr::tr("f (scala logaritmica)") : Tr::tr("f (scala lineare)");
    painter.drawText(QRectF(area.left(), area.bottom() + 4 + metrics.height(), area.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, fTitle);
    // The current's title, upright along the left edge.
    painter.save();
    // The origin moves to the middle of the left edge and the axes turn a quarter anticlockwise,
    // so the text reads upwards and the rectangle's width is the height of the area.
    painter.translate(metrics.ascent(), area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-area.height() / 2, -metrics.ascent(), area.height(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, Tr::tr("iserie di picco"));
    painter.restore();
}

void ResonanceChart::DrawExact(QPainter& painter) const
{
    painter.setPen(LinePen(kExact, 1.5));
    const std::vector<CurvePoint>& dense = m_curve.sweep.exactCurve;
    // Without a dense curve the swept points serve instead, through DrawBrokenLine, which leaves
    // gaps where the exact value faulted.
    if (dense.empty()) {
        DrawBrokenLine(painter, m_mapping, m_curve.sweep.points, [](const SweepPoint& p) { return p.exact; });
        return;
    }
    // Drawn from as many points as the chart has pixels, its maxima among them: no peak falls between two points.
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(dense.size()));
    for (const CurvePoint& point : dense)
        if (std::isfinite(point.exact))
            line << m_mapping.ToPixel(point.f, point.exact);
    painter.drawPolyline(line);
}

void ResonanceChart::DrawFirstHarmonic(QPainter& painter) const
{
    painter.setPen(LinePen(kFirstHarmonic, 1.2, Qt::DashLine));
    // The first harmonic is a plain number at each point; wrapped in an optional it can share
    // DrawBrokenLine, and only a non-finite value breaks it.
    DrawBrokenLine(painter, m_mapping, m_curve.sweep.points,
                   [](const SweepPoint& p) { return std::optional<double>(p.firstHarmonic); });
}

void ResonanceChart::DrawSimulated(QPainter& painter) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSimulated);
    // A dot whose centre falls in the device pixel of one already drawn would cover it again, within a pixel.
    const qreal ratio = DeviceRatio(painter);
    std::unordered_set<std::uint64_t> drawn;
    for (const std::vector<SweepPoint>* points : {&m_curve.sweep.points, &m_curve.sweep.addedPoints})
        for (const SweepPoint& point : *points)
            if (point.simulated && std::isfinite(*point.simulated)) {
                const QPointF centre = m_mapping.ToPixel(point.f, *point.simulated);
                // Counted in device pixels: at ratio 2, two dots half a logical pixel apart can
                // still be drawn separately.
                const QPointF device = centre * ratio;
                // The negated test also catches NaN, for which both comparisons are false, and the
                // bound keeps the conversions to integers below in range.
                if (!(std::abs(device.x()) < 1e9 && std::abs(device.y()) < 1e9))
                    continue; // far outside the clip, where nothing shows
                const auto column = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(device.x())));
                const auto row = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(device.y())));
                // Column and row fill the two halves of one key. A negative coordinate wraps to a
                // 32-bit value of its own, so different pixels keep different keys, and insert
                // reports false for a pixel that already has its dot.
                if (drawn.insert((std::uint64_t{column} << 32) | row).second)
                    painter.drawEllipse(centre, kDotRadius, kDotRadius);
            }
    painter.setBrush(Qt::NoBrush);
}

void ResonanceChart::DrawMeasured(QPainter& painter) const
{
    for (const MeasuredPeak& point : m_curve.measured) {
        // A frequency of zero or less has no place on a logarithmic axis, and the negated
        // comparison turns NaN away as well.
        if (!(point.f > 0.0) || !std::isfinite(point.i))
            continue;
        const QPointF centre = m_mapping.ToPixel(point.f, point.i);
        painter.setPen(LinePen(kMeasured, 1.2));
        // The bar spans i - di to i + di with a cap at each end. On a dB axis a lower end at or
        // below zero rests on the floor, as ToPixel puts it there. An uncertainty of zero draws no
        // bar.
        if (point.di > 0.0) {
            const QPointF low = m_mapping.ToPixel(point.f, point.i - point.di);
            const QPointF high = m_mapping.ToPixel(point.f, point.i + point.di);
            painter.drawLine(low, high);
            painter.drawLine(low - QPointF(kMeasuredHalf, 0), low + QPointF(kMeasuredHalf, 0));
            painter.drawLine(high - QPointF(kMeasuredHalf, 0), high + QPointF(kMeasuredHalf, 0));
        }
        // A point left out of the fit is hollow: still shown, marked.
        painter.setBrush(point.included ? QBrush(kMeasured) : QBrush(kBackground));
        painter.drawRect(QRectF(centre - QPointF(kMeasuredHalf, kMeasuredHalf), QSizeF(2 * kMeasuredHalf, 2 * kMeasuredHalf)));
        painter.setBrush(Qt::NoBrush);
    }
}

void ResonanceChart::DrawMarks(QPainter& painter) const
{
    // With f at 40 Hz and fris at 50 Hz, "f" is written to the left of its line and "fris" to the
    // right of its own. An f of 0 gets no mark.
    const double fris = m_curve.sweep.resonance.fris;
    const double f = m_curve.sweep.parameters.f;
    // The two names sit on either side of their lines, so that they never cover each other when f is near fris.
    const bool fBelow = f < fris;
    if (f > 0.0)
        DrawVerticalMark(painter, m_mapping, f, QStringLiteral("f"), kMainFrequencyMark, Qt::DotLine, fBelow);
    DrawVerticalMark(painter, m_mapping, fris, QStringLiteral("fris"), kResonanceMark, Qt::DashDotLine, !fBelow);
}

void ResonanceChart::DrawBand(QPainter& painter) const
{
    const ResonanceAnalysis& a = m_curve.analysis;
    // A band wholly outside the range has nothing in the drawing.
    if (!a.exactPeak || (a.f1.beyondRange && a.f1.aboveRange) || (a.f2.beyondRange && !a.f2.aboveRange))
        return;
    // Half the power is the peak current over the square root of two: 10 A gives a level of about
    // 7.07 A.
    const double level = *a.exactPeak / std::sqrt(2.0);
    const QRectF area = m_mapping.area();
    // An edge that was not found lets the line run on to the border of the area, without the tick
    // and name a found edge gets below.
    const double left = a.f1.f ? m_mapping.ToPixel(*a.f1.f, 0.0).x() : area.left();
    const double right = a.f2.f ? m_mapping.ToPixel(*a.f2.f, 0.0).x() : area.right();
    // Only y is used, and it does not depend on f; the 1.0 is just a frequency that a logarithmic
    // axis accepts.
    const double y = m_mapping.ToPixel(1.0, level).y();
    painter.setPen(LinePen(kBandMark, 1.2));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    const QFontMetricsF metrics(painter.font());
    for (const auto& [edge, x, name] : {std::tuple{a.f1, left, QStringLiteral("f1")}, {a.f2, right, QStringLiteral("f2")}}) {
        if (!edge.f)
            continue;
        painter.drawLine(QPointF(x, y - 4), QPointF(x, y + 4));
        const double width = metrics.horizontalAdvance(name);
        // The names stand outside the band, f1 to its left and f2 to its right, so a narrow band
        // does not push them into each other.
        const double at = name == QLatin1String("f1") ? x - kLabelGap - width : x + kLabelGap;
        painter.drawText(QPointF(at, y + metrics.ascent() / 2), name);
    }
}

void ResonanceChart::DrawSubResonances(QPainter& painter) const
{
    const QFontMetricsF metrics(painter.font());
    const QRectF area = m_mapping.area();
    // The box of the last name written. It is null, and so not valid, until the first mark is
    // drawn, which therefore cannot be left out.
    QRectF last;
    for (const SubResonance& sub : m_curve.analysis.subResonances) {
        const QPointF at = m_mapping.ToPixel(sub.f, sub.exact);
        if (at.x() < area.left() || at.x() > area.right())
            continue;
        const QPointF tip(at.x(), at.y() - kLabelGap);
        const QString name = QStringLiteral("fris/%1").arg(sub.harmonic);
        const double width = metrics.horizontalAdvance(name);
        // Above the triangle, which is 8 pixels high, with 2 more between them.
        QRectF box(tip.x() - width / 2, tip.y() - 2 * kTriangle - 2 - metrics.height(), width, metrics.height());
        // Only the name is moved to keep inside the area; the triangle stays over its frequency.
        box.moveLeft(std::clamp(box.left(), area.left() + 2, area.right() - width - 2));
        // Crowded sub-resonances at high harmonics are left out where their names would overlap.
        if (last.isValid() && box.adjusted(-kLabelGap, 0, kLabelGap, 0).intersects(last))
            continue;
        // The first corner is the lowest, so the triangle points down at the curve from one gap
        // above it.
        QPolygonF mark;
        mark << tip << tip + QPointF(-kTriangle, -2 * kTriangle) << tip + QPointF(kTriangle, -2 * kTriangle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kExact);
        painter.drawPolygon(mark);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(kExact);
        painter.drawText(box, Qt::AlignCenter, name);
        last = box;
    }
}

// Returns the box with the entries as they were cut to fit, so that DrawLegend writes the same
// texts the box was measured for.
std::pair<QRectF, QStringList> ResonanceChart::LegendLayout(const QFontMetricsF& metrics) const
{
    QStringList entries = LegendEntries();
    if (!m_curve.measured.empty())
        entries << Tr::tr("misure, con la loro incertezza");
    const QRectF area = m_mapping.area();
    // In a narrow figure the box keeps inside the data area, and its texts are cut to the room left in it.
    const double room = std::max(area.width() - 16 - (kLegendSample + 3 * kLabelGap), 0.0);
    double textWidth = 0;
    for (QString& entry : entries) {
        entry = metrics.elidedText(entry, Qt::ElideRight, room);
        textWidth = std::max(textWidth, metrics.horizontalAdvance(entry));
    }
    const double row = metrics.height() + 2;
    // Set 8 pixels in from the upper right corner and only as wide as its longest entry after
    // cutting.
    const QRectF box(area.right() - 8 - (kLegendSample + 3 * kLabelGap + textWidth), area.top() + 8,
                     kLegendSample + 3 * kLabelGap + textWidth, row * static_cast<double>(entries.size()) + kLabelGap);
    return {box, entries};
}

void ResonanceChart::DrawLegend(QPainter& painter) const
{
    const QFontMetricsF metrics(painter.font());
    const auto [box, entries] = LegendLayout(metrics);
    // The same row height as in LegendLayout, which sized the box by it: the two have to change
    // together.
    const double row = metrics.height() + 2;
    painter.setPen(QPen(kGridMajor, 0.0));
    painter.setBrush(kBackground);
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    for (qsizetype k = 0; k < entries.size(); ++k) {
        // The middle of row k, on which both the sample and the text are centred.
        const double y = box.top() + kLabelGap / 2 + row * (static_cast<double>(k) + 0.5);
        const QPointF start(box.left() + kLabelGap, y), end(box.left() + kLabelGap + kLegendSample, y);
        if (k == 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kSimulated);
            // Dots at one sixth, one half and five sixths of the sample's length.
            for (int dot = 0; dot < 3; ++dot)
                painter.drawEllipse(start + QPointF(kLegendSample * (dot + 0.5) / 3.0, 0), kDotRadius, kDotRadius);
            painter.setBrush(Qt::NoBrush);
        } else if (k == 3) {
            // A fourth entry exists only when LegendLayout has added the measured peaks, so index
            // 3 is theirs.
            painter.setPen(LinePen(kMeasured, 1.2));
            painter.setBrush(kMeasured);
            const QPointF centre = (start + end) / 2.0;
            painter.drawLine(centre - QPointF(0, 2 * kMeasuredHalf), centre + QPointF(0, 2 * kMeasuredHalf));
            painter.drawRect(QRectF(centre - QPointF(kMeasuredHalf, kMeasuredHalf), QSizeF(2 * kMeasuredHalf, 2 * kMeasuredHalf)));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(k == 1 ? LinePen(kExact, 1.5) : LinePen(kFirstHarmonic, 1.2, Qt::DashLine));
            painter.drawLine(start, end);
        }
        painter.setPen(kAxisText);
        painter.drawText(QPointF(end.x() + 2 * kLabelGap, y - metrics.height() / 2 + metrics.ascent()), entries[k]);
    }
}

// Gives nothing for an empty curve or an x beside the data area. Otherwise a binary search by
// pixel column, which needs the points in ascending order of f.
std::optional<std::size_t> ResonanceChart::NearestPoint(double x) const
{
    const std::vector<SweepPoint>& points = m_curve.sweep.points;
    const QRectF area = m_mapping.area();
    if (points.empty() || x < area.left() || x > area.right())
        return std::nullopt;
    // Nearest in pixels, on either scale of f.
    const auto column = [&](const SweepPoint& p) { return m_mapping.ToPixel(p.f, 0.0).x(); };
    const auto above = std::lower_bound(points.begin(), points.end(), x,
                                        [&](const SweepPoint& p, double value) { return column(p) < value; });
    if (above == points.begin())
        return 0;
    if (above == points.end())
        return points.size() - 1;
    const auto k = static_cast<std::size_t>(above - points.begin());
    // With columns at 100 and 110, x = 104 compares 6 with 4 and takes the left point; a tie goes
    // left too. The returns above ensure that both k - 1 and k exist.
    return column(points[k]) - x < x - column(points[k - 1]) ? k : k - 1;
}

// The shown text is ResonanceReadout's; the spoken one is made here with the units in full. An
// index past the last point makes at() throw.
QString ResonanceChart::ReadoutText(std::size_t k, bool spoken) const
{
    const SweepPoint& point = m_curve.sweep.points.at(k);
    if (!spoken)
        return QString::fromStdString(ResonanceReadout(point));
    const QString f = SpokenSiText(point.f, QStringLiteral("hertz"), kReadoutDigits);
    return Tr::tr("f = %1; simulata = %2; esatta = %3; prima armonica = %4")
        .arg(f, Amperes(point.simulated, spoken), Amperes(point.exact, spoken),
             Amperes(point.firstHarmonic, spoken));
}

QString ResonanceChart::ReadoutAt(QPointF pixel, bool spoken) const
{
    const QRectF area = m_mapping.area();
    // The height is tested here and the width in NearestPoint, so an empty text means the pixel
    // lies outside the data area or the curve has no points.
    if (pixel.y() < area.top() || pixel.y() > area.bottom())
        return {};
    const std::optional<std::size_t> k = NearestPoint(pixel.x());
    return k ? ReadoutText(*k, spoken) : QString();
}

ResonancePlot::ResonancePlot(QWidget* parent)
    : QFrame(parent)
{
    MakeSunkenPicture(*this);
    // Qt otherwise sends move events only while a button is held, and the cursor follows the bare
    // mouse.
    setMouseTracking(true);
    setFixedSize(sizeHint());
}

ResonancePlot::~ResonancePlot()
{
    // Lets a chart still being freed in the background finish first. Waiting on a future without a
    // task is undefined, hence the test.
    if (m_freeing.valid())
        m_freeing.wait();
}

QSize ResonancePlot::sizeHint() const
{
    // The frame is added round the chart, so that contentsRect has just the size of the image.
    const int border = 2 * frameWidth();
    return kResonanceChartSize + QSize(border, border);
}

void ResonancePlot::SetCurve(ResonanceCurve curve)
{
    // The new chart is built and rendered before anything of the widget changes; if that throws,
    // the old chart and image are still in place.
    ResonanceChart chart(std::move(curve), kResonanceChartSize, m_axes);
    QImage image = chart.Render(devicePixelRatioF());
    SetChart(std::move(chart), std::move(image));
}

// The image must have been rendered from the chart given with it, since the cursor is placed over
// it by the chart's mapping. The old cursor is remembered as a frequency because its index means
// nothing among the points of another curve.
void ResonancePlot::SetChart(ResonanceChart chart, QImage image)
{
    // NaN for no cursor: a plain double, which the compiler follows through the emplace below.
    const double cursorF = m_cursor && m_chart ? m_chart->curve().sweep.points[*m_cursor].f : std::nan("");
    if (m_chart) {
        // Only one chart is freed at a time, so the task before has to end before its future is
        // replaced.
        if (m_freeing.valid())
            m_freeing.wait();
        // Freed in the task's body: what the task holds is freed where its future is let go, in this thread.
        m_freeing = std::async(std::launch::async, [gone = std::move(m_chart)]() mutable { gone.reset(); });
    }
    // A moved-from optional still holds its moved-from value; emplace destroys that husk and
    // builds the new chart in its place.
    m_chart.emplace(std::move(chart));
    m_image = std::move(image);
    m_cursor.reset();
    // If the old frequency lies off the new axis, NearestPoint gives nothing and the cursor stays
    // away. The null point tells MoveCursor to show no tooltip, as the user has not moved
    // anything.
    if (!std::isnan(cursorF))
        if (const std::optional<std::size_t> k = m_chart->NearestPoint(m_chart->mapping().ToPixel(cursorF, 0.0).x()))
            MoveCursor(*k, QPoint());
    update();
}

void ResonancePlot::SetAxes(ResonanceAxes axes)
{
    // Before there is a curve the axes are only remembered, and SetCurve uses them later. SetCurve
    // takes its curve by value, so it works on a copy while the present chart is replaced.
    m_axes = axes;
    if (m_chart)
        SetCurve(m_chart->curve());
}

// The position has three meanings: none shows the tooltip at the cursor's own column, a null point
// shows no tooltip, and another value shows it there. An index past the last point is ignored.
void ResonancePlot::MoveCursor(std::size_t k, std::optional<QPoint> globalPosition)
{
    if (!m_chart || k >= m_chart->curve().sweep.points.size())
        return;
    const bool moved = m_cursor != k;
    m_cursor = k;
    m_readout = m_chart->ReadoutText(k);
    const QString spoken = m_chart->ReadoutText(k, true);
    setToolTip(m_readout);
    // Announced only when the text changes, so a mouse moving within the reach of one point does
    // not make a screen reader repeat itself.
    if (spoken != m_spokenReadout) {
        m_spokenReadout = spoken;
        NotifyValueChanged(*this);
    }
    if (!globalPosition || !globalPosition->isNull()) {
        const QPointF pixel = m_chart->mapping().ToPixel(m_chart->curve().sweep.points[k].f, 0.0);
        const QPoint at = globalPosition ? *globalPosition
                                         : mapToGlobal(contentsRect().topLeft() +
                                                       QPoint(static_cast<int>(pixel.x()),
                                                              static_cast<int>(m_chart->mapping().area().center().y())));
        if (isVisible())
            QToolTip::showText(at, m_readout, this);
    }
    update();
    // Sent last, with cursor and read-out already up to date, and only on a change: a receiver
    // that answers by setting the same point again does not start a loop.
    if (moved)
        emit cursorMoved(k);
}

void ResonancePlot::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    if (m_image.isNull())
        painter.fillRect(inside, kBackground);
    else
        painter.drawImage(inside.topLeft(), m_image);
    // The cursor is drawn in the chart's coordinates, which begin inside the frame; the focus
    // frame needs the widget's own again.
    painter.translate(inside.topLeft());
    DrawCursor(painter);
    painter.resetTransform();
    DrawFocusFrame(*this, painter);
}

void ResonancePlot::DrawCursor(QPainter& painter) const
{
    if (!m_chart || !m_cursor)
        return;
    const ChartMapping& mapping = m_chart->mapping();
    const SweepPoint& point = m_chart->curve().sweep.points[*m_cursor];
    const QRectF area = mapping.area();
    // Rounded like the grid's lines, so the dotted line stays sharp.
    const double x = std::round(mapping.ToPixel(point.f, 0.0).x());
    painter.setPen(QPen(kCursor, 0.0, Qt::DotLine));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kCursor, 1.0));
    // No clip is set here, so a value above the top is skipped instead of being ringed in the
    // margin. Missing values get no ring.
    for (const std::optional<double>& value : {point.simulated, point.exact, std::optional(point.firstHarmonic)})
        if (value && std::isfinite(*value) && *value <= mapping.iTop())
            painter.drawEllipse(mapping.ToPixel(point.f, *value), 3.5, 3.5);
}

void ResonancePlot::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_chart)
        return;
    const QPointF pixel = event->position() - QPointF(contentsRect().topLeft());
    // Outside the data area only the tooltip goes; the cursor stays at its last point.
    if (m_chart->ReadoutAt(pixel).isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // The dereference holds because ReadoutAt gave a text, which it does only when NearestPoint
    // finds a point at this same x.
    MoveCursor(*m_chart->NearestPoint(pixel.x()), event->globalPosition().toPoint());
}

void ResonancePlot::keyPressEvent(QKeyEvent* event)
{
    // Keys the plot has no use for go on to the base class, so the window can still act on them.
    if (!m_chart || m_chart->curve().sweep.points.empty()) {
        QFrame::keyPressEvent(event);
        return;
    }
    // Signed, so that a step left of the first point gives a negative number for the clamp below
    // and does not wrap round.
    const auto count = static_cast<std::ptrdiff_t>(m_chart->curve().sweep.points.size());
    const bool coarse = event->modifiers() & Qt::ShiftModifier;
    // With Shift, 200 points move by 20; fewer than 10 would give 0 and are raised to 1.
    const std::ptrdiff_t step = coarse ? std::max<std::ptrdiff_t>(1, count / kCursorStepsAcross) : 1;
    // The first key starts from the point nearest the main window's f.
    const std::ptrdiff_t here =
        m_cursor ? static_cast<std::ptrdiff_t>(*m_cursor)
                 : static_cast<std::ptrdiff_t>(
                       m_chart->NearestPoint(m_chart->mapping().ToPixel(m_chart->curve().sweep.parameters.f, 0.0).x())
                           .value_or(0));
    // While there is no cursor, Left and Right only place it at the starting point; from the next
    // key on they step.
    std::ptrdiff_t next = here;
    switch (event->key()) {
    case Qt::Key_Left: next = m_cursor ? here - step : here; break;
    case Qt::Key_Right: next = m_cursor ? here + step : here; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    default: QFrame::keyPressEvent(event); return;
    }
    // Qt sets this attribute itself when the focus moves by keyboard; set here, it marks the
    // window as used by keys after a click as well.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // Held at the first and last point, without wrapping round. No position is passed, so the
    // tooltip appears at the cursor and not at the mouse.
    MoveCursor(static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(next, 0, count - 1)));
}

} // namespace rlc
