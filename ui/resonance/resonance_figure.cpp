/*
 * Lays out the resonance chart with its legend under it as one figure and sends that figure to an
 * image, the clipboard, an SVG or PDF, or a printer. Each route takes the same steps: LayOutLegend
 * wraps the legend to the chart's width, FigureSize derives the whole size from it, and
 * PaintFigure draws with both, so the outputs share one layout in logical pixels. The dialog
 * functions pass callbacks that call the save, CSV and print functions once the user has chosen.
 */
#include "resonance/resonance_figure.h"

#include "widgets/controls.h"
#include "plot/figure.h"
#include "core/number_text.h"
#include "files/whole_file.h"

#include <QCoreApplication>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace rlc {

namespace {

// The resonance legend's lines and the figure's title, translated in the context rlc::ResonanceFigure.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::ResonanceFigure)
};

constexpr int kMargin = 12;            // logical pixels around the chart and the legend
constexpr int kLegendGap = 10;         // between the chart and the legend
constexpr int kScreenDotsPerInch = 96; // an SVG pixel, so the file opens at the size of the window's chart
constexpr int kRangeDigits = 4;

QString Scientific(double value, NumberFormat format) { return QString::fromStdString(FormatNumber(value, format)); }

// The figure's caption: the legend's first line and every PDF's title.
QString ResonanceCaption()
{
    return Tr::tr("Curva di risonanza: il picco di iserie a regime in funzione della frequenza f dell'onda quadra");
}


struct Legend {
    QString text;
    QRectF box;
};

QRect ChartRect(const ResonanceChart& chart) { return {QPoint(kMargin, kMargin), chart.size()}; }

Legend LayOutLegend(const ResonanceChart& chart)
{
    const QRect plot = ChartRect(chart);
    Legend legend{ResonanceLegend(chart.curve()).join(QLatin1Char('\n')), {}};
    const QFontMetricsF metrics = FigureMetrics();
    // QRect::bottom() is top + height - 1, hence the + 1: a chart 400 high starts at 12, ends at
    // 411, and its legend starts at 422. The height of 1e6 is only room to wrap in; boundingRect
    // returns what the text really takes.
    const QRectF room(plot.left(), plot.bottom() + 1 + kLegendGap, plot.width(), 1e6);
    legend.box = metrics.boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, legend.text);
    // Back to the full width the text was wrapped in: drawn in the narrower measured box, a line
    // could break anew and overrun the height.
    legend.box.setWidth(plot.width());
    return legend;
}

QSize FigureSize(const ResonanceChart& chart, const Legend& legend)
{
    // The box's bottom already counts the upper margin, so only the lower one is added, and the
    // ceiling keeps a fractional last row inside. A chart 760 wide gives a figure 784 wide.
    return {chart.size().width() + 2 * kMargin, static_cast<int>(std::ceil(legend.box.bottom())) + kMargin};
}

// White paper, the chart painted at its place, a thin line round it, the legend under it.
void PaintFigure(QPainter& painter, const ResonanceChart& chart, const Legend& legend, QSize size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QRect plot = ChartRect(chart);
    // The shift to the chart's corner must not reach the frame and the legend, which are placed in
    // the figure's own coordinates.
    painter.save();
    painter.translate(plot.topLeft());
    chart.Paint(painter);
    painter.restore();
    // Width 0 is Qt's cosmetic pen, one device pixel at whatever scale the target applies.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel outwards, so that the line runs round the chart and not over its outermost
    // pixels.
    painter.drawRect(QRectF(plot).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setFont(FigureFont(painter));
    painter.drawText(legend.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip, legend.text);
}

} // namespace

QStringList ResonanceLegend(const ResonanceCurve& curve)
{
    const ResonanceSweep& sweep = curve.sweep;
    QStringList lines;
    lines << ResonanceCaption();
    lines << ParametersLine(sweep.parameters);
    // An empty sweep has no first and last frequency to quote, and front() and back() need a
    // point. The four-text arg fills %1 to %4 at once and leaves %5 to the count.
    if (!sweep.points.empty())
        lines << Tr::tr("fris = %1 Hz;  Qris = %2;  f da %3 a %4, %5 punti in scala logaritmica.")
                     .arg(Scientific(sweep.resonance.fris, NumberFormat::Scientific4),
                          Scientific(sweep.resonance.Qris, NumberFormat::Scientific2),
                          SiText(sweep.points.front().f, QStringLiteral("Hz"), kRangeDigits),
                          SiText(sweep.points.back().f, QStringLiteral("Hz"), kRangeDigits))
                     .arg(sweep.points.size());
    lines << BandLine(curve);
    lines << Tr::tr("Simulata: il picco che \"calcola valori\" dà a quella f con N e NP dati; esatta: il picco della "
                    "soluzione esatta; prima armonica: 2E/(πR) / √(1 + Qris² (f/fris − fris/f)²).");
    // Notes join only when they have text, so the legend has no blank lines and its measured
    // height stays true.
    if (const QString note = MissingPointsNote(curve); !note.isEmpty())
        lines << note;
    if (const QString note = SimulationPeakNote(curve); !note.isEmpty())
        lines << note;
    return lines;
}

QSize ResonanceChartSizeFor(int figureWidth)
{
    // The inverse of FigureSize's width: for 1000 asked, the chart is 976 wide and the figure 1000
    // again. The floor of 1 keeps a width below the two margins from giving a negative size.
    return {std::max(figureWidth - 2 * kMargin, 1), kResonanceChartSize.height()};
}

QImage ResonanceFigureImage(const ResonanceChart& chart, qreal ratio)
{
    const Legend legend = LayOutLegend(chart);
    const QSize size = FigureSize(chart, legend);
    // The image holds device pixels while the layout stays logical: at ratio 2 a figure 784 wide
    // has 1568 pixels across.
    QImage figure(size * ratio, QImage::Format_RGB32);
    figure.setDevicePixelRatio(ratio);
    {
        // The inner scope ends the painter before WithHeading takes the image.
        QPainter painter(&figure);
        PaintFigure(painter, chart, legend, size);
    }
    return WithHeading(figure);
}

bool WriteResonanceSvg(const ResonanceChart& chart, QIODevice& device, QString& reason)
{
    const Legend legend = LayOutLegend(chart);
    const QSize size = FigureSize(chart, legend);
    return WriteSvgImage(device, reason, Tr::tr("Curva di risonanza"), legend.text, size, [&](QPainter& painter) {
        PaintFigure(painter, chart, legend, size);
        return true;
    });
}

void CopyResonanceFigure(const ResonanceChart& chart)
{
    // Qt gives the highest ratio among the screens here, so the copy is not coarser than the
    // window on any of them.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QApplication::clipboard()->setImage(ResonanceFigureImage(chart, ratio));
}

bool WriteResonancePdf(const ResonanceChart& chart, QIODevice& device, QString& reason)
{
    const Legend legend = LayOutLegend(chart);
    const QSize size = FigureSize(chart, legend);
    const PdfMetadata metadata = FigureMetadata(ResonanceCaption(), chart.curve().sweep.parameters);
    return WritePdfPage(device, reason, metadata, size,
                        [&](QPainter& painter) { PaintFigure(painter, chart, legend, size); });
}

bool SaveResonanceFigure(const ResonanceChart& chart, QWidget* parent, const QByteArray& path, FigureFormat format)
{
    // Each output is a callback, so the image is painted only if SaveInFormat asks for it and a
    // vector format need not pay for it.
    return SaveInFormat(
        parent, path, format,
        [&](QIODevice& device, QString& reason) { return WriteResonanceSvg(chart, device, reason); },
        [&](QIODevice& device, QString& reason) { return WriteResonancePdf(chart, device, reason); },
        [&] { return ResonanceFigureImage(chart, parent ? parent->devicePixelRatioF() : 1.0); });
}

void AskAndSaveResonanceFigure(const ResonanceChart& chart, QWidget* parent)
{
    const int shown = chart.size().width() + 2 * kMargin;
    AskAndWriteSizedFigure(parent, Tr::tr("risonanza.png"), shown,
                           [&](const QString& fileName, FigureFormat format, std::optional<int> width) {
                               const QByteArray path = QFile::encodeName(fileName);
                               // Without a width the chart is saved as it stands, on its present
                               // size and axes.
                               if (!width)
                                   return SaveResonanceFigure(chart, parent, path, format);
                               // The curve drawn again across the width asked, on the window's axes.
                               const ResonanceChart sized(chart.curve(), ResonanceChartSizeFor(*width),
                                                          chart.mapping().axes());
                               return SaveResonanceFigure(sized, parent, path, format);
                           });
}

void AskAndExportResonanceCsv(const ResonanceCurve& curve, QWidget* parent)
{
    AskAndWriteCsv(parent, Tr::tr("risonanza.csv"), [&](const QString& fileName, CsvDialect dialect) {
        return ExportResonanceCsv(curve, parent, QFile::encodeName(fileName), dialect);
    });
}

void PrintResonanceFigure(const ResonanceChart& chart, QPrinter& printer)
{
    // The layout uses the figure's own metrics, not the printer's, so the page breaks its lines
    // where the image does and is scaled as a whole.
    const Legend legend = LayOutLegend(chart);
    const QSize size = FigureSize(chart, legend);
    QPainter painter(&printer);
    PaintFittedToPage(painter, size, [&](QPainter& on) { PaintFigure(on, chart, legend, size); });
}

void AskAndPrintResonanceFigure(const ResonanceChart& chart, QWidget* parent)
{
    // The callback lays out and paints afresh on the printer it is handed, so it can be called
    // repeatedly while the preview is open.
    PreviewAndPrint(parent,
                    FigureMetadata(ResonanceCaption(), chart.curve().sweep.parameters),
                    [&](QPrinter& printer) { PrintResonanceFigure(chart, printer); });
}

} // namespace rlc
