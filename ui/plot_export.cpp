/*
 * Writes what the plot window shows to the clipboard, a PNG, SVG or CSV file, or a printer. The
 * AskAnd functions get a name through ChooseSaveName, which uses a replaceable chooser or Qt's
 * dialog, complete it with WithSuffix and pass it to SaveFigure or ExportSamples. Those two hand
 * WriteWholeFile a callback that fills the device it is given and sets a reason when it returns
 * false. The chooser is the one state kept between calls, and an empty name means the user gave
 * up, so nothing is written.
 */
#include "plot_export.h"

#include "controls.h"
#include "figure.h"
#include "drawn_graph.h"
#include "plot_area.h"
#include "whole_file.h"

#include <QCoreApplication>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QIODevice>
#include <QPrintDialog>
#include <QPrinter>

#include <utility>

namespace rlc {

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::PlotExport)
};

// Holds the one chooser shared by SetSaveNameChooser and ChooseSaveName. It is made empty on first
// use, and empty means Qt's dialog.
SaveNameChooser& CurrentChooser()
{
    static SaveNameChooser chooser;
    return chooser;
}

} // namespace

bool WriteSamplesCsv(const SampleRecord& samples, QIODevice& device, QString& reason)
{
    bool written = true;
    samples.WriteCsv([&](std::string_view piece) {
        // After a short write the && skips further writes, so the device's error text still
        // belongs to the write that failed. WriteCsv itself is not stopped.
        written = written && device.write(piece.data(), static_cast<qint64>(piece.size())) ==
                                 static_cast<qint64>(piece.size());
    });
    if (!written)
        reason = device.errorString();
    return written;
}

// The caller gets the old chooser back and can put it in place again when done.
SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser) { return std::exchange(CurrentChooser(), std::move(chooser)); }

QString ChooseSaveName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filters,
                       QString* selectedFilter)
{
    if (CurrentChooser())
        return CurrentChooser()(parent, caption, suggested, filters, selectedFilter);
    // Qt reads selectedFilter to preselect a filter and writes the user's choice back into it.
    return QFileDialog::getSaveFileName(parent, caption, suggested, filters, selectedFilter);
}

QString WithSuffix(const QString& fileName, const QString& filter)
{
    // Whatever follows the last dot counts as a suffix, so "prova.v2" is returned unchanged.
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    const qsizetype star = filter.indexOf(QLatin1String("(*."));
    if (star < 0)
        return fileName;
    // For "Immagine PNG (*.png)", 20 characters long, star is 13, so mid(15, 4) gives ".png". The
    // filter must hold one pattern and end with its closing parenthesis.
    return fileName + filter.mid(star + 2, filter.size() - star - 3);
}

void CopyFigure(const PlotArea& area, const DrawnGraph& graph)
{
    QApplication::clipboard()->setImage(FigureImage(area, graph));
}

bool SaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName)
{
    // Lower case lets "A.PNG" pass as PNG. A suffix other than svg or png is reported and nothing
    // is written.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return SaveFigure(area, graph, parent, fileName, FigureFormat::Svg);
    if (suffix == QLatin1String("png"))
        return SaveFigure(area, graph, parent, fileName, FigureFormat::Png);
    ReportWriteFailure(parent, fileName, Tr::tr("il nome deve finire con .png o con .svg"));
    return false;
}

bool SaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName,
                FigureFormat format)
{
    if (format == FigureFormat::Svg)
        return WriteWholeFile(parent, fileName, [&](QIODevice& device, QString& reason) {
            return WriteFigureSvg(area, graph, device, reason);
        });
    // The PNG figure is rendered before WriteWholeFile is called, whereas the SVG is drawn
    // straight into the device.
    const QImage figure = FigureImage(area, graph);
    return WriteWholeFile(parent, fileName, [&](QIODevice& device, QString& reason) {
        // The format is named because a bare device has no file name for Qt to guess it from.
        if (figure.save(&device, "PNG"))
            return true;
        reason = device.errorString();
        return false;
    });
}

bool ExportSamples(const DrawnGraph& graph, QWidget* parent, const QString& fileName)
{
    const SampleRecord& samples = graph.samples;
    // With nothing to write, one message gives the shortfall if there is one, or else says that no
    // period has been drawn yet, and no file is touched.
    if (samples.keepsNothing() || samples.periods() == 0) {
        const QString why = samples.shortfall().empty()
                                ? Tr::tr("il grafico non ha ancora disegnato nessun periodo")
                                : QString::fromStdString(samples.shortfall());
        ReportMessage(parent, Tr::tr("Nessun campione da esportare: %1").arg(why));
        return false;
    }
    // Here a shortfall is only a notice: the last period is still kept, so the export goes on
    // after the message.
    if (!samples.shortfall().empty())
        ReportMessage(parent, Tr::tr("Si esportano solo i campioni dell'ultimo periodo disegnato, perché "
                                             "quelli di tutti i periodi non entrano in memoria. %1")
                                  .arg(QString::fromStdString(samples.shortfall())));
    return WriteWholeFile(parent, fileName,
                          [&](QIODevice& device, QString& reason) { return WriteSamplesCsv(samples, device, reason); });
}

void AskAndSaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent)
{
    QString filter = QString::fromUtf8(kPngFilter);
    const QString name = ChooseSaveName(parent, Tr::tr("Salva immagine"), Tr::tr("corrente.png"),
                                        QString::fromUtf8(kPngFilter) + QStringLiteral(";;") +
                                            QString::fromUtf8(kSvgFilter),
                                        &filter);
    // The filter completes a bare name: "corrente" with the SVG filter becomes "corrente.svg". A
    // typed suffix wins over the filter, since SaveFigure picks the format from the name.
    if (!name.isEmpty())
        SaveFigure(area, graph, parent, WithSuffix(name, filter));
}

void AskAndExportSamples(const DrawnGraph& graph, QWidget* parent)
{
    QString filter = QString::fromUtf8(kCsvFilter);
    const QString name = ChooseSaveName(parent, Tr::tr("Esporta campioni"), Tr::tr("campioni.csv"),
                                        filter, &filter);
    if (!name.isEmpty())
        ExportSamples(graph, parent, WithSuffix(name, filter));
}

void AskAndPrintFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is made, so that it opens with landscape already chosen.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(Tr::tr("Stampa"));
    if (dialog.exec() == QDialog::Accepted)
        PrintFigure(area, graph, printer);
}

} // namespace rlc
