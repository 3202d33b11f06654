#include "plot/figure.h"
#include "view/figure_layout.h"
#include "view/figure_texts.h"

#include "widgets/controls.h"
#include "plot/drawn_graph.h"
#include "core/number_text.h"
#include "plot/plot_area.h"
#include "plot/plot_scale.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <functional>

namespace rlc {

namespace {

// The figure's legend, axis units and failures, translated in the context rlc::Figure.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::Figure)
};

constexpr int kMargin = kFigureMargin; // logical pixels around the drawing and the legend
constexpr double kPageMarginMm = 15.0; // around the figure on a printed page
constexpr int kScreenDotsPerInch = 96; // an SVG pixel, so the file opens at the size of the window's drawing
constexpr int kLegendHeightBound = 480;       // logical pixels: the legend of the longest caption and peak list
constexpr std::uint64_t kSvgPointBytes = 32;   // "x,y " of one point, both with their decimals
constexpr std::uint64_t kSvgStrokeBytes = 512; // the group and the polyline element around a slot's points
constexpr std::uint64_t kSvgFixedBytes = 1 << 20; // the frame, the legend and the header
constexpr double kDotsPerMeterAt96 = kScreenDotsPerInch / 0.0254;





std::vector<FigureMark> ViewMarks(const std::vector<AxisMark>& marks)
{
    std::vector<FigureMark> out;
    for (const AxisMark& mark : marks)
        out.push_back({mark.units, mark.text.toStdString()});
    return out;
}

// Where everything of a figure lies, in its logical pixels: the one layout of the image, the SVG, the PDF and print.
struct PaintedFigure {
    QSize size;
    QRect plot;
    QString legend;
    QRectF legendBox;
    std::vector<std::pair<QRectF, QString>> marks; // the axes' numbers, each in its box
    std::vector<QLineF> outerTicks;                // the round steps' own ticks, outside the drawing
};

PaintedFigure LayOutPainted(const PlotArea& area, const DrawnGraph& graph, const FigureExtras* extras)
{
    const QSizeF plotSize = area.plotGeometry().size;
    const std::optional<double> commonPeak = extras ? extras->commonPeak : std::nullopt;
    FigureContent content{.plotWidth = plotSize.width(),
                          .plotHeight = plotSize.height(),
                          .times = ViewMarks(extras && !extras->timeMarks.empty() ? extras->timeMarks : TimeMarks(graph)),
                          .currents = ViewMarks(extras && !extras->currentMarks.empty() ? extras->currentMarks
                                                                                        : CurrentMarks(graph, commonPeak)),
                          .roundTimeSteps = extras && extras->timeStep > 0.0,
                          .roundCurrentSteps = extras && extras->currentStep > 0.0,
                          .legend = {}};
    QStringList lines = FigureLegend(graph, area.overlayShown(), extras);
    if (area.measuredShown() && !graph.slotPeaks.empty() && !(extras && !extras->legendInPlace.empty()))
        lines << area.measuredLegend();
    for (const QString& line : lines)
        content.legend.push_back(line.toStdString());
    const rlc::FigureLayout laid = rlc::LayOutFigure(content, QtTextMetrics(FigureMetrics()));
    PaintedFigure layout;
    layout.size = {laid.width, laid.height};
    layout.plot = {laid.plotLeft, laid.plotTop, laid.plotWidth, laid.plotHeight};
    layout.legend = QString::fromStdString(laid.legend);
    layout.legendBox = {laid.legendBox.left, laid.legendBox.top, laid.legendBox.width, laid.legendBox.height};
    for (const FigureLabel& mark : laid.marks)
        layout.marks.emplace_back(QRectF(mark.box.left, mark.box.top, mark.box.width, mark.box.height),
                                  QString::fromStdString(mark.text));
    for (const auto& [from, to] : laid.outerTicks)
        layout.outerTicks.emplace_back(from.x, from.y, to.x, to.y);
    return layout;
}

// Paints all but the drawing itself: white paper, a thin line round the drawing, the axes' numbers, the legend.
void PaintSurround(QPainter& painter, const PaintedFigure& layout)
{
    painter.fillRect(QRect(QPoint(0, 0), layout.size), Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(layout.plot).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setFont(FigureFont(painter));
    for (const QLineF& tick : layout.outerTicks)
        painter.drawLine(tick);
    for (const auto& [box, text] : layout.marks)
        painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
    painter.drawText(layout.legendBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip,
                     layout.legend);
}

// Paints the overlays over the drawing, clipped to it: the exact solution, then what the window adds.
// `shift` puts a vector line through the centre of the pixel the retained drawing fills.
void PaintOverlays(QPainter& painter, const PlotArea& area, const PaintedFigure& layout, const FigureExtras* extras,
                   QPointF shift = {})
{
    const bool overlays = area.overlayShown() || area.measuredShown();
    if (!overlays && !(extras && extras->paintOver))
        return;
    painter.save();
    painter.setClipRect(layout.plot);
    painter.translate(QPointF(layout.plot.topLeft()) + shift);
    if (overlays && !(extras && extras->paintOver))
        area.PaintOverlay(painter);
    if (extras && extras->paintOver) {
        painter.save();
        extras->paintOver(painter, QRectF(QPointF(0, 0), layout.plot.size()));
        painter.restore();
    }
    painter.restore();
}

// The whole figure as vectors: the drawing's kept strokes as polylines; false where they were given up for memory, and
// then, with `orImage`, the retained drawing's pixels in their place.
bool PaintVectorFigure(QPainter& painter, const PlotArea& area, const PaintedFigure& layout, const FigureExtras* extras,
                       bool orImage = false)
{
    PaintSurround(painter, layout);
    painter.save();
    painter.setClipRect(layout.plot);
    // An unantialiased line fills the pixel that holds its coordinate: a vector line runs through that pixel's centre.
    painter.translate(QPointF(layout.plot.topLeft()) + QPointF(0.5, 0.5));
    // Slots narrower than a pixel column go as one line reduced per column: the file stays small whatever NP.
    const bool kept = (extras && extras->replacesDrawing) ? true : area.PaintStrokes(painter, true);
    painter.restore();
    if (!kept && orImage)
        painter.drawImage(QRectF(layout.plot), area.image());
    PaintOverlays(painter, area, layout, extras, QPointF(0.5, 0.5));
    return kept;
}

QString LostStrokesReason()
{
    return Tr::tr("il disegno ha più linee di quante la memoria ne possa tenere; salvarlo come PNG");
}

} // namespace

QString ParametersLine(const CircuitParameters& p) { return QString::fromStdString(ParametersText(p)); }

QStringList FigureLegend(const DrawnGraph& graph, bool exactShown, const FigureExtras* extras)
{
    const GraphDescription& d = graph.description;
    if (extras && !extras->legendInPlace.empty() && !graph.slotPeaks.empty())
        return QStringList{d.caption, ParametersLine(d.parameters)} + extras->legendInPlace;
    const GraphTexts texts{.caption = d.caption.toStdString(),
                           .parameters = d.parameters,
                           .dt = d.dt,
                           .transient = d.kind == GraphKind::Transient,
                           .slotPeaks = graph.slotPeaks};
    QStringList lines;
    // Numbered at round steps, the legend tells those steps, its values written as the numbers are.
    std::optional<AxisSteps> steps;
    if (extras && extras->timeStep > 0.0)
        steps = AxisSteps{.seconds = extras->timeStep, .amperes = extras->currentStep};
    for (const std::string& line :
         rlc::FigureLegend(texts, exactShown, extras ? extras->commonPeak : std::nullopt, steps))
        lines << QString::fromStdString(line);
    if (extras && !graph.slotPeaks.empty())
        lines << extras->legendLines;
    return lines;
}

std::vector<AxisMark> TimeMarks(const DrawnGraph& graph)
{
    if (graph.slotPeaks.empty())
        return {};
    std::vector<AxisMark> marks;
    for (const FigureMark& mark : WholeViewTimeMarks(graph.description.scale()))
        marks.push_back({mark.units, QString::fromStdString(mark.text)});
    return marks;
}

std::vector<AxisMark> CurrentMarks(const DrawnGraph& graph, std::optional<double> commonPeak)
{
    if (graph.slotPeaks.empty())
        return {};
    const bool ownPeaks = graph.description.kind == GraphKind::Transient && !commonPeak;
    std::vector<AxisMark> marks;
    for (const FigureMark& mark : WholeViewCurrentMarks(commonPeak.value_or(graph.slotPeaks.front()), ownPeaks))
        marks.push_back({mark.units, QString::fromStdString(mark.text)});
    return marks;
}

QRect FigurePlotRect(const PlotArea& area)
{
    const QSizeF size = area.plotGeometry().size;
    return {FigurePlotLeft(QtTextMetrics(FigureMetrics())), kMargin, static_cast<int>(size.width()), static_cast<int>(size.height())};
}

QFont FigureFont(const QPainter& painter)
{
    QFont font = ControlFont();
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : kScreenDotsPerInch;
    if (dpi > 0 && dpi != kScreenDotsPerInch)
        font.setPointSizeF(font.pointSizeF() * kScreenDotsPerInch / dpi);
    return font;
}

QFontMetricsF FigureMetrics()
{
    // An image at 96 dots per inch, where the figure's logical pixels are the SVG's and the page's.
    static const QImage reference = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(std::lround(kDotsPerMeterAt96)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(kDotsPerMeterAt96)));
        return image;
    }();
    return QFontMetricsF(ControlFont(), &reference);
}

QImage FigureImage(const PlotArea& area, const DrawnGraph& graph, const FigureExtras* extras)
{
    const QImage& drawing = area.image();
    const qreal ratio = drawing.devicePixelRatio();
    const PaintedFigure layout = LayOutPainted(area, graph, extras);
    QImage figure(layout.size * ratio, QImage::Format_RGB32);
    figure.setDevicePixelRatio(ratio);
    {
        QPainter painter(&figure);
        PaintSurround(painter, layout);
    }
    // Device pixels onto device pixels, so the drawing is copied and not resampled.
    figure.setDevicePixelRatio(1.0);
    QImage copy = drawing;
    copy.setDevicePixelRatio(1.0);
    {
        QPainter painter(&figure);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage((QPointF(layout.plot.topLeft()) * ratio).toPoint(), copy);
    }
    figure.setDevicePixelRatio(ratio);
    {
        QPainter painter(&figure);
        PaintOverlays(painter, area, layout, extras);
    }
    return WithHeading(figure);
}

bool WriteFigureSvg(const PlotArea& area, const DrawnGraph& graph, QIODevice& device, QString& reason,
                    const FigureExtras* extras)
{
    const PaintedFigure layout = LayOutPainted(area, graph, extras);
    return WriteSvgImage(device, reason, Tr::tr("Corrente in funzione del tempo"), layout.legend, layout.size,
                         [&](QPainter& painter) { return PaintVectorFigure(painter, area, layout, extras); });
}

bool WriteSvgImage(QIODevice& device, QString& reason, const QString& title, const QString& description, QSize size,
                   const std::function<bool(QPainter&)>& paint)
{
    // The generator does not check its writes: it fills memory, and the bytes go to the device in one checked write.
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    const int heading = HeadingHeight(size.width());
    const QSize whole(size.width(), size.height() + heading);
    generator.setSize(whole);
    generator.setResolution(kScreenDotsPerInch);
    generator.setViewBox(QRect(QPoint(0, 0), whole));
    const FigureHeading& study = CurrentFigureHeading();
    generator.setTitle(study.title.isEmpty() ? title : study.title);
    generator.setDescription(study.notes.isEmpty() ? description : study.notes + QLatin1Char('\n') + description);
    QPainter painter(&generator);
    PaintHeading(painter, size.width());
    painter.translate(0, heading);
    const bool kept = paint(painter);
    painter.end();
    if (!kept) {
        reason = LostStrokesReason();
        return false;
    }
    if (device.write(svg.data()) != svg.data().size()) {
        reason = device.errorString();
        return false;
    }
    return true;
}

bool WriteFigurePdf(const PlotArea& area, const DrawnGraph& graph, QIODevice& device, QString& reason,
                    const FigureExtras* extras)
{
    const PaintedFigure layout = LayOutPainted(area, graph, extras);
    bool kept = true;
    const GraphDescription& drawn = graph.description;
    const PdfMetadata metadata =
        FigureMetadata(drawn.caption.isEmpty() ? Tr::tr("Corrente in funzione del tempo") : drawn.caption,
                       drawn.parameters);
    const bool written = WritePdfPage(device, reason, metadata, layout.size,
                                      [&](QPainter& painter) { kept = PaintVectorFigure(painter, area, layout, extras); });
    if (written && !kept) {
        reason = LostStrokesReason();
        return false;
    }
    return written;
}

std::uint64_t FigureBytes(const PlotArea& area, bool vector, std::int64_t points, std::int64_t strokes)
{
    // A PDF's polylines take fewer bytes a point than the SVG's text, and both are built in memory first.
    if (vector)
        return static_cast<std::uint64_t>(std::max<std::int64_t>(points, 0)) * kSvgPointBytes +
               static_cast<std::uint64_t>(std::max<std::int64_t>(strokes, 0)) * kSvgStrokeBytes + kSvgFixedBytes;
    const QRect plot = FigurePlotRect(area);
    const double ratio = area.image().devicePixelRatio();
    const double pixels = (plot.right() + 1.0 + kMargin) * ratio * (plot.height() + kLegendHeightBound + 2.0 * kMargin) * ratio;
    // The figure's pixels, and the PNG they are encoded into before it is written, which is never larger.
    return 2 * static_cast<std::uint64_t>(std::ceil(pixels)) * sizeof(QRgb);
}

void PaintFittedToPage(QPainter& painter, QSize figureSize, const std::function<void(QPainter&)>& paint)
{
    const int heading = HeadingHeight(figureSize.width());
    const QSize size(figureSize.width(), figureSize.height() + heading);
    const auto* paged = dynamic_cast<const QPagedPaintDevice*>(painter.device());
    const QPaintDevice& device = *painter.device();
    // The painter's origin is the printable area's corner.
    const QSizeF page = paged ? paged->pageLayout().paintRectPixels(device.logicalDpiX()).size()
                              : QSizeF(device.width(), device.height());
    const QSizeF fitted = QSizeF(size).scaled(page, Qt::KeepAspectRatio);
    const qreal scale = size.width() > 0 ? fitted.width() / size.width() : 1.0;
    painter.save();
    painter.translate((page.width() - fitted.width()) / 2, (page.height() - fitted.height()) / 2);
    painter.scale(scale, scale);
    PaintHeading(painter, size.width());
    painter.translate(0, heading);
    paint(painter);
    painter.restore();
}

PdfMetadata FigureMetadata(const QString& caption, const CircuitParameters& parameters)
{
    const FigureHeading& heading = CurrentFigureHeading();
    return {.title = heading.title.isEmpty() ? caption : heading.title,
            .subject = heading.notes.isEmpty()
                           ? ParametersLine(parameters).replace(QStringLiteral(";  "), QStringLiteral("; "))
                           : heading.notes};
}

namespace {

FigureHeading& Heading()
{
    static FigureHeading heading;
    return heading;
}


QFont HeadingTitleFont(QFont font)
{
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    return font;
}

// The title's metrics at the figure's 96 dots per inch, as FigureMetrics gives the notes'.
QFontMetricsF TitleMetrics()
{
    static const QImage reference = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(std::lround(kDotsPerMeterAt96)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(kDotsPerMeterAt96)));
        return image;
    }();
    return QFontMetricsF(HeadingTitleFont(ControlFont()), &reference);
}

// The title's and the notes' rectangles, one under the other, wrapped to `width` less the margins.
HeadingLayout LaidHeading(const QFontMetricsF& titleMetrics, const QFontMetricsF& notesMetrics, int width)
{
    const FigureHeading& h = Heading();
    return LayOutHeading(h.title.toStdString(), h.notes.toStdString(), width, QtTextMetrics(titleMetrics),
                         QtTextMetrics(notesMetrics));
}

QRectF RectOf(const FigureBox& box) { return {box.left, box.top, box.width, box.height}; }

} // namespace

void SetFigureHeading(FigureHeading heading) { Heading() = std::move(heading); }

const FigureHeading& CurrentFigureHeading() { return Heading(); }

int HeadingHeight(int width)
{
    const FigureHeading& h = Heading();
    if (h.title.isEmpty() && h.notes.isEmpty())
        return 0;
    return LaidHeading(TitleMetrics(), FigureMetrics(), width).height;
}

void PaintHeading(QPainter& painter, int width)
{
    const FigureHeading& h = Heading();
    if (h.title.isEmpty() && h.notes.isEmpty())
        return;
    const int height = HeadingHeight(width);
    painter.save();
    painter.fillRect(QRectF(0, 0, width, height), Qt::white);
    const QFont notesFont = FigureFont(painter);
    const QFont titleFont = HeadingTitleFont(notesFont);
    const HeadingLayout laid = LaidHeading(TitleMetrics(), FigureMetrics(), width);
    const QRectF title = RectOf(laid.title), notes = RectOf(laid.notes);
    painter.setPen(Qt::black);
    if (!h.title.isEmpty()) {
        painter.setFont(titleFont);
        painter.drawText(title, Qt::TextWordWrap | Qt::AlignLeft, h.title);
    }
    if (!h.notes.isEmpty()) {
        painter.setFont(notesFont);
        painter.drawText(notes, Qt::TextWordWrap | Qt::AlignLeft, h.notes);
    }
    painter.restore();
}

QImage WithHeading(const QImage& figure)
{
    const qreal ratio = figure.devicePixelRatio();
    const int width = static_cast<int>(std::lround(figure.width() / ratio));
    const int height = HeadingHeight(width);
    if (height == 0)
        return figure;
    QImage headed(QSize(width, static_cast<int>(std::lround(figure.height() / ratio)) + height) * ratio,
                  QImage::Format_RGB32);
    headed.setDevicePixelRatio(ratio);
    headed.fill(Qt::white);
    QPainter painter(&headed);
    PaintHeading(painter, width);
    painter.drawImage(QPointF(0, height), figure);
    return headed;
}

QByteArray WithPdfSubject(const QByteArray& pdf, const QString& subject)
{
    // Qt's information dictionary holds /Title, /Creator, /Producer; the subject goes before the producer.
    const qsizetype title = pdf.indexOf("\n/Title ");
    const qsizetype at = title < 0 ? -1 : pdf.indexOf("\n/Producer ", title);
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    const qsizetype start = pdf.lastIndexOf("\nstartxref\n");
    if (at < 0 || xref < at || start < xref || subject.isEmpty())
        return pdf;
    QByteArray entry = "\n/Subject <FEFF";
    for (const QChar c : subject)
        entry += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    entry += '>';
    const qsizetype shift = entry.size();
    QByteArray out = pdf.left(at) + entry + pdf.mid(at, xref + 1 - at);
    // The table's entries are ten digits of offset, five of generation and a flag, twenty bytes each.
    qsizetype line = pdf.indexOf('\n', xref + 6) + 1; // after the "0 N" line
    out += pdf.mid(xref + 1, line - xref - 1);
    while (line + 20 <= start + 1 && (pdf[line + 17] == 'n' || pdf[line + 17] == 'f')) {
        QByteArray row = pdf.mid(line, 20);
        const qint64 offset = row.left(10).toLongLong();
        if (row[17] == 'n' && offset > at)
            row.replace(0, 10, QByteArray::number(offset + shift).rightJustified(10, '0'));
        out += row;
        line += 20;
    }
    out += pdf.mid(line, start + 1 - line);
    const qsizetype number = start + static_cast<qsizetype>(sizeof("\nstartxref\n")) - 1;
    const qsizetype end = pdf.indexOf('\n', number);
    out += "startxref\n" + QByteArray::number(pdf.mid(number, end - number).trimmed().toLongLong() + shift) +
           pdf.mid(end);
    return out;
}

bool WritePdfPage(QIODevice& device, QString& reason, const PdfMetadata& metadata, QSize size,
                  const std::function<void(QPainter&)>& paint)
{
    // The writer does not check its writes either: the page is made in memory and written in one checked write.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(metadata.title);
        writer.setCreator(QCoreApplication::applicationName());
        writer.setResolution(kScreenDotsPerInch);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                                         QPageLayout::Millimeter));
        QPainter painter(&writer);
        PaintFittedToPage(painter, size, paint);
    }
    const QByteArray bytes = WithPdfSubject(pdf.data(), metadata.subject);
    if (device.write(bytes) != bytes.size()) {
        reason = device.errorString();
        return false;
    }
    return true;
}

void PrepareFigurePrinter(QPrinter& printer)
{
    printer.setResolution(kScreenDotsPerInch);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                           QPageLayout::Millimeter);
}

bool PrintFigure(const PlotArea& area, const DrawnGraph& graph, QPrinter& printer, const FigureExtras* extras)
{
    const PaintedFigure layout = LayOutPainted(area, graph, extras);
    QPainter painter(&printer);
    bool kept = true;
    PaintFittedToPage(painter, layout.size,
                      [&](QPainter& on) { kept = PaintVectorFigure(on, area, layout, extras, true); });
    return kept;
}

} // namespace rlc

namespace rlc {

int FigureWidth(const PlotArea& area)
{
    const QRect plot = FigurePlotRect(area);
    return plot.left() + plot.width() + plot.top(); // the margin on the right is the one on top
}

QSize FigureAreaSize(std::optional<int> width)
{
    const QSize design = Twips(kPlotAreaTwips);
    if (!width)
        return design;
    // The numbers beside the plot take what the plot's own size leaves, so two steps reach the width asked for.
    const PlotArea probe(design);
    QSize size(std::max(design.width() + *width - FigureWidth(probe), 1), design.height());
    const PlotArea sized(size);
    size.rwidth() += *width - FigureWidth(sized);
    return size;
}

} // namespace rlc
