#include "figure.h"

#include "controls.h"
#include "drawn_graph.h"
#include "number_text.h"
#include "plot_area.h"
#include "plot_scale.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <functional>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::Figure)
};

constexpr int kMargin = 12;          // logical pixels around the drawing and the legend
constexpr int kLegendGap = 10;       // between the drawing and the legend
constexpr int kListedPeaks = 12;     // a transient legend lists this many periods' peaks, then the last one
constexpr int kScreenDotsPerInch = 96; // an SVG pixel, so the file opens at the size of the window's drawing
constexpr int kLegendHeightBound = 480;       // logical pixels: the legend of the longest caption and peak list
constexpr std::uint64_t kSvgPointBytes = 32;   // "x,y " of one point, both with their decimals
constexpr std::uint64_t kSvgStrokeBytes = 512; // the group and the polyline element around a slot's points
constexpr std::uint64_t kSvgFixedBytes = 1 << 20; // the frame, the legend and the header

QString Shortest(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

QString Scientific(double value) { return QString::fromStdString(FormatNumber(value, NumberFormat::Scientific4)); }

QString Amperes(double value) { return Scientific(value) + Tr::tr(" A"); }

QString Units(double units) { return QString::number(units, 'g', 6); }

// The legend as a block of wrapped text, its height for the drawing's width.
struct Legend {
    QString text;
    QRectF box;
};

Legend LayOutLegend(const PlotArea& area, const DrawnGraph& graph)
{
    const QRect plot = FigurePlotRect(area);
    Legend legend{FigureLegend(graph, area.overlayShown()).join(QLatin1Char('\n')), {}};
    const QFontMetricsF metrics(ControlFont());
    const QRectF room(plot.left(), plot.bottom() + 1 + kLegendGap, plot.width(), 1e6);
    legend.box = metrics.boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, legend.text);
    legend.box.setWidth(plot.width());
    return legend;
}

QSize FigureSize(const PlotArea& area, const Legend& legend)
{
    const QRect plot = FigurePlotRect(area);
    return {plot.width() + 2 * kMargin, static_cast<int>(std::ceil(legend.box.bottom())) + kMargin};
}

// Paints all but the drawing itself: white paper, a thin line round the drawing, the legend.
void PaintSurround(QPainter& painter, const PlotArea& area, const Legend& legend, QSize size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QRect plot = FigurePlotRect(area);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(plot).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setFont(ControlFont());
    painter.drawText(legend.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, legend.text);
}

} // namespace

QString ParametersLine(const CircuitParameters& p)
{
    return Tr::tr("E = %1 V;  R = %2 ohm;  C = %3 F;  L = %4 H;  f = %5 Hz;  N = %6 campioni per periodo;  "
                  "NP = %7 periodi visualizzati")
        .arg(Shortest(p.E), Shortest(p.R), Shortest(p.C), Shortest(p.L), Shortest(p.f))
        .arg(p.N)
        .arg(p.NP);
}

QStringList FigureLegend(const DrawnGraph& graph, bool exactShown)
{
    if (graph.slotPeaks.empty())
        return {Tr::tr("Nessuna forma d'onda disegnata.")};
    const CircuitParameters& p = graph.description.parameters;
    const PlotScale scale = graph.description.scale();
    QStringList lines;
    lines << graph.description.caption;
    lines << ParametersLine(p);
    const double width = scale.Microseconds(kFullScale) * 1e-6;
    const double tick = scale.Microseconds(kTimeTickStep) * 1e-6;
    lines << Tr::tr("Tempo: la larghezza del grafico è di NP periodi = NP / f = %1 / %2 Hz = %3 s; una tacca "
                            "dell'asse dei tempi ogni %4 s.")
                 .arg(scale.NP)
                 .arg(Shortest(scale.f), Scientific(width), Scientific(tick));
    const QString exact = Tr::tr("Tratteggio blu: la soluzione esatta del circuito agli istanti dei campioni, sulla "
                                 "stessa scala della curva rossa.");
    const QString axis = Tr::tr("Corrente: l'asse rosso è la corrente zero; %1 unità sopra o sotto l'asse")
                             .arg(Units(kPeakHeight));
    if (graph.description.kind != GraphKind::Transient) {
        const double peak = graph.slotPeaks.front();
        lines << Tr::tr("%1 valgono %2 (la corrente di picco a regime), una tacca ogni %3 unità vale %4.")
                     .arg(axis, Amperes(peak), Units(kVerticalTickStep),
                          Amperes(YToCurrent(kZeroAxis + kVerticalTickStep, peak)));
        if (exactShown)
            lines << exact;
        return lines;
    }
    lines << axis + Tr::tr(" valgono il picco del periodo: ogni periodo è scalato sul proprio picco.");
    QStringList peaks;
    const auto count = static_cast<int>(graph.slotPeaks.size());
    for (int k = 1; k <= count; ++k) {
        if (k > kListedPeaks && k < count) {
            if (k == kListedPeaks + 1)
                peaks << QStringLiteral("...");
            continue;
        }
        peaks << Tr::tr("periodo %1: %2").arg(k).arg(Amperes(graph.slotPeaks[static_cast<std::size_t>(k - 1)]));
    }
    lines << Tr::tr("Picchi: ") + peaks.join(QStringLiteral(";  ")) + QStringLiteral(".");
    if (const QString unstable = UnstableStepNote(graph.description); !unstable.isEmpty())
        lines << unstable;
    if (exactShown)
        lines << exact;
    return lines;
}

QRect FigurePlotRect(const PlotArea& area)
{
    const QSizeF size = area.plotGeometry().size;
    return {kMargin, kMargin, static_cast<int>(size.width()), static_cast<int>(size.height())};
}

QImage FigureImage(const PlotArea& area, const DrawnGraph& graph)
{
    const QImage& drawing = area.image();
    const qreal ratio = drawing.devicePixelRatio();
    const Legend legend = LayOutLegend(area, graph);
    const QSize size = FigureSize(area, legend);
    QImage figure(size * ratio, QImage::Format_RGB32);
    figure.setDevicePixelRatio(ratio);
    {
        QPainter painter(&figure);
        PaintSurround(painter, area, legend, size);
    }
    // Device pixels onto device pixels, so the drawing is copied and not resampled.
    figure.setDevicePixelRatio(1.0);
    QImage copy = drawing;
    copy.setDevicePixelRatio(1.0);
    {
        QPainter painter(&figure);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage((QPointF(FigurePlotRect(area).topLeft()) * ratio).toPoint(), copy);
    }
    figure.setDevicePixelRatio(ratio);
    if (area.overlayShown()) {
        QPainter painter(&figure);
        painter.setClipRect(FigurePlotRect(area));
        painter.translate(FigurePlotRect(area).topLeft());
        area.PaintOverlay(painter);
    }
    return figure;
}

bool WriteFigureSvg(const PlotArea& area, const DrawnGraph& graph, QIODevice& device, QString& reason)
{
    const Legend legend = LayOutLegend(area, graph);
    const QSize size = FigureSize(area, legend);
    // The generator does not check its writes: it fills memory, and the bytes go to the device in one checked write.
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(size);
    generator.setResolution(kScreenDotsPerInch);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(Tr::tr("Corrente in funzione del tempo"));
    generator.setDescription(legend.text);
    QPainter painter(&generator);
    PaintSurround(painter, area, legend, size);
    const QRect plot = FigurePlotRect(area);
    painter.setClipRect(plot);
    // An unantialiased line fills the pixel that holds its coordinate: a vector line runs through that pixel's centre.
    painter.translate(QPointF(plot.topLeft()) + QPointF(0.5, 0.5));
    // Slots narrower than a pixel column go as one line reduced per column: the file stays small whatever NP.
    const bool kept = area.PaintStrokes(painter, true);
    area.PaintOverlay(painter);
    painter.end();
    if (!kept) {
        reason = Tr::tr("il disegno ha più linee di quante la memoria ne possa tenere; salvarlo come PNG");
        return false;
    }
    if (device.write(svg.data()) != svg.data().size()) {
        reason = device.errorString();
        return false;
    }
    return true;
}

std::uint64_t FigureBytes(const PlotArea& area, bool svg, std::int64_t points, std::int64_t strokes)
{
    if (svg)
        return static_cast<std::uint64_t>(std::max<std::int64_t>(points, 0)) * kSvgPointBytes +
               static_cast<std::uint64_t>(std::max<std::int64_t>(strokes, 0)) * kSvgStrokeBytes + kSvgFixedBytes;
    const QRect plot = FigurePlotRect(area);
    const double ratio = area.image().devicePixelRatio();
    const double pixels = (plot.width() + 2.0 * kMargin) * ratio * (plot.height() + kLegendHeightBound + 2.0 * kMargin) * ratio;
    // The figure's pixels, and the PNG they are encoded into before it is written, which is never larger.
    return 2 * static_cast<std::uint64_t>(std::ceil(pixels)) * sizeof(QRgb);
}

void PrintFigure(const PlotArea& area, const DrawnGraph& graph, QPrinter& printer)
{
    const QImage figure = FigureImage(area, graph);
    QPainter painter(&printer);
    // The painter's origin is the printable area's corner.
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const QSizeF fitted = figure.deviceIndependentSize().scaled(page, Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(0, 0), fitted), figure);
}

} // namespace rlc
