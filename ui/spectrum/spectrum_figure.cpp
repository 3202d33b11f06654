/*
 * Lays out and paints one figure, the chart on white with its legend wrapped under it, and hands
 * it to the image, SVG, PDF, clipboard and print outputs. Each output calls LayOutLegend first,
 * takes the total size from FigureSize, because the height depends on how the legend wraps, and
 * gives both to PaintFigure, so that they share one geometry. Nothing is kept between calls. The
 * functions that ask the user first end in the same drawing code, except the CSV export, which
 * goes to ExportSpectrumCsv.
 */
#include "spectrum/spectrum_figure.h"

#include "files/whole_file.h"
#include "plot/figure.h"
#include "spectrum/spectrum_lines.h"
#include "view/spectrum_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::SpectrumFigure)
};

constexpr int kMargin = 12;
constexpr int kLegendGap = 10;

struct Legend {
    QString text;
    QRectF box;
};

QRect ChartRect(const SpectrumChart& chart) { return {QPoint(kMargin, kMargin), chart.size()}; }

Legend LayOutLegend(const SpectrumChart& chart)
{
    const QRect plot = ChartRect(chart);
    Legend legend{SpectrumLegend(chart.spectrum()).join(QLatin1Char('\n')), {}};
    // QRect::bottom() is top + height - 1, so the + 1 reaches the first row under the chart: a
    // chart 300 high at top 12 ends on row 311 and its legend starts at 322. The height of 1e6
    // leaves the text free to grow, so that only the width limits it.
    const QRectF room(plot.left(), plot.bottom() + 1 + kLegendGap, plot.width(), 1e6);
    legend.box = FigureMetrics().boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, legend.text);
    // boundingRect narrows the box to the text it measured; the chart's full width is put back so
    // that drawText wraps in the room that was measured.
    legend.box.setWidth(plot.width());
    return legend;
}

QSize FigureSize(const SpectrumChart& chart, const Legend& legend)
{
    // Rounded up so that a fractional last line keeps its whole margin: a bottom of 380.2 gives
    // 381 + 12 = 393.
    return {chart.size().width() + 2 * kMargin, static_cast<int>(std::ceil(legend.box.bottom())) + kMargin};
}

void PaintFigure(QPainter& painter, const SpectrumChart& chart, const Legend& legend, QSize size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QRect plot = ChartRect(chart);
    painter.save();
    // The chart paints from its own origin, hence the shift by the margin; restore undoes it
    // before the legend, whose box is already in figure coordinates.
    painter.translate(plot.topLeft());
    chart.Paint(painter);
    painter.restore();
    painter.setPen(QPen(Qt::black, 0));
    painter.setFont(FigureFont(painter));
    painter.drawText(legend.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip, legend.text);
}

} // namespace

QStringList SpectrumLegend(const Spectrum& s)
{
    QStringList lines;
    for (const std::string& line : SpectrumLegendLines(s))
        lines << QString::fromStdString(line);
    return lines;
}

QSize SpectrumChartSizeFor(int figureWidth)
{
    // Undoes the margins FigureSize adds: 800 asked gives a chart of 776, whose figure is 800
    // again. A width of 24 or less would leave nothing, so the chart keeps at least 1 pixel.
    return {std::max(figureWidth - 2 * kMargin, 1), kSpectrumChartSize.height()};
}

QImage SpectrumFigureImage(const SpectrumChart& chart, qreal ratio)
{
    const Legend legend = LayOutLegend(chart);
    const QSize size = FigureSize(chart, legend);
    QImage figure(size * ratio, QImage::Format_RGB32);
    // Set before the painter begins, so that PaintFigure works in logical pixels: at a ratio of
    // 1.5, 624 of them span 936 in the image.
    figure.setDevicePixelRatio(ratio);
    {
        // The scope ends the painter before the image is passed on, as an image must not be used
        // elsewhere while it is painted on.
        QPainter painter(&figure);
        PaintFigure(painter, chart, legend, size);
    }
    return WithHeading(figure);
}

bool WriteSpectrumSvg(const SpectrumChart& chart, QIODevice& device, QString& reason)
{
    const Legend legend = LayOutLegend(chart);
    const QSize size = FigureSize(chart, legend);
    // The study's title and notes head it as they head the PNG and the PDF.
    return WriteSvgImage(device, reason, Tr::tr("Spettro"), legend.text, size, [&](QPainter& painter) {
        PaintFigure(painter, chart, legend, size);
        return true;
    });
}

bool WriteSpectrumPdf(const SpectrumChart& chart, QIODevice& device, QString& reason)
{
    const Legend legend = LayOutLegend(chart);
    const QSize size = FigureSize(chart, legend);
    return WritePdfPage(device, reason, FigureMetadata(Tr::tr("Spettro"), chart.spectrum().parameters), size,
                        [&](QPainter& painter) { PaintFigure(painter, chart, legend, size); });
}

bool SaveSpectrumFigure(const SpectrumChart& chart, QWidget* parent, const QByteArray& path, FigureFormat format)
{
    switch (format) { // every format the figure is written in, so that one added is not written as another
    case FigureFormat::Svg:
        return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
                   return WriteSpectrumSvg(chart, device, reason);
               }) == WriteOutcome::Written;
    case FigureFormat::Pdf:
        return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
                   return WriteSpectrumPdf(chart, device, reason);
               }) == WriteOutcome::Written;
    case FigureFormat::Png:
        break;
    }
    // The PNG alone depends on a pixel ratio, taken from the parent's screen, or 1 without a
    // parent.
    return WritePngFile(parent, path, SpectrumFigureImage(chart, parent ? parent->devicePixelRatioF() : 1.0));
}

void CopySpectrumFigure(const SpectrumChart& chart)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QApplication::clipboard()->setImage(SpectrumFigureImage(chart, ratio));
}

void AskAndSaveSpectrumFigure(const SpectrumChart& chart, QWidget* parent)
{
    const int shown = chart.size().width() + 2 * kMargin;
    AskAndWriteSizedFigure(parent, Tr::tr("spettro.png"), shown,
                           [&](const QString& fileName, FigureFormat format, std::optional<int> width) {
                               const QByteArray path = QFile::encodeName(fileName);
                               // No width means the chart as it stands; otherwise a second chart
                               // is laid out from the same spectrum.
                               if (!width)
                                   return SaveSpectrumFigure(chart, parent, path, format);
                               // The bars drawn again across the width asked, on the window's axis.
                               const SpectrumChart sized(chart.spectrum(), chart.axis(), SpectrumChartSizeFor(*width));
                               return SaveSpectrumFigure(sized, parent, path, format);
                           });
}

void AskAndExportSpectrumCsv(const Spectrum& spectrum, QWidget* parent)
{
    AskAndWriteCsv(parent, Tr::tr("spettro.csv"), [&](const QString& fileName, CsvDialect dialect) {
        return ExportSpectrumCsv(spectrum, parent, QFile::encodeName(fileName), dialect);
    });
}

void PrintSpectrumFigure(const SpectrumChart& chart, QPrinter& printer)
{
    const Legend legend = LayOutLegend(chart);
    const QSize size = FigureSize(chart, legend);
    QPainter painter(&printer);
    PaintFittedToPage(painter, size, [&](QPainter& on) { PaintFigure(on, chart, legend, size); });
}

void AskAndPrintSpectrumFigure(const SpectrumChart& chart, QWidget* parent)
{
    // The callback lays the figure out afresh each time it is called, so a preview may ask for it
    // repeatedly.
    PreviewAndPrint(parent, FigureMetadata(Tr::tr("Spettro"), chart.spectrum().parameters),
                    [&](QPrinter& printer) { PrintSpectrumFigure(chart, printer); });
}

} // namespace rlc
