#include "plot_export.h"

#include "commands.h"
#include "controls.h"
#include "fault.h"
#include "memory_guard.h"
#include "figure.h"
#include "drawn_graph.h"
#include "plot_area.h"
#include "whole_file.h"

#include <QCoreApplication>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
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

const char* const kPngFilter = "Immagine PNG (*.png)";
const char* const kSvgFilter = "Immagine SVG (*.svg)";
const char* const kCsvFilter = "Valori separati da virgole (*.csv)";

SaveNameChooser& CurrentChooser()
{
    static SaveNameChooser chooser;
    return chooser;
}

QString ChooseSaveName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filters,
                       QString* selectedFilter)
{
    if (CurrentChooser())
        return CurrentChooser()(parent, caption, suggested, filters, selectedFilter);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filters, selectedFilter);
}

// A name without a suffix takes the one of the filter chosen in the dialog.
QString WithSuffix(const QString& fileName, const QString& filter)
{
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    const qsizetype star = filter.indexOf(QLatin1String("(*."));
    if (star < 0)
        return fileName;
    return fileName + filter.mid(star + 2, filter.size() - star - 3);
}

} // namespace

bool WriteCsvFile(QWidget* parent, const QByteArray& path, std::uint64_t bytes, const CsvProducer& produce)
{
    bool written = false;
    RunWithProgress(parent, [&](const ProgressCallback& progress) {
        CheckMemory(bytes, "l'esportazione dei campioni");
        bool stopped = false;
        const auto write = [&](QIODevice& device, QString& reason) {
            struct ShortWrite {};
            try {
                produce(
                    [&](std::string_view piece) {
                        if (device.write(piece.data(), static_cast<qint64>(piece.size())) !=
                            static_cast<qint64>(piece.size()))
                            throw ShortWrite{};
                    },
                    progress);
                return true;
            } catch (const ShortWrite&) {
                reason = device.errorString();
            } catch (const Cancelled&) {
                stopped = true;
            } catch (const Fault& fault) {
                reason = QString::fromUtf8(fault.what());
            }
            return false;
        };
        written = WriteFile(parent, path, write, [&] { return stopped; }) == WriteOutcome::Written;
    });
    return written;
}

SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser) { return std::exchange(CurrentChooser(), std::move(chooser)); }

void CopyFigure(const PlotArea& area, const DrawnGraph& graph)
{
    QApplication::clipboard()->setImage(FigureImage(area, graph));
}

bool SaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName)
{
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
    return SaveFigureFile(area, graph, parent, QFile::encodeName(fileName), format);
}

bool SaveFigureFile(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QByteArray& path,
                    FigureFormat format)
{
    const auto writeBytes = [&](const QByteArray& bytes) {
        return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
                   if (device.write(bytes) == bytes.size())
                       return true;
                   reason = device.errorString();
                   return false;
               }) == WriteOutcome::Written;
    };
    if (format == FigureFormat::Svg)
        return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
                   return WriteFigureSvg(area, graph, device, reason);
               }) == WriteOutcome::Written;
    // Encoded in memory first: the encoder's own complaints about a failing device never reach the terminal.
    QByteArray png;
    {
        const QImage figure = FigureImage(area, graph);
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !figure.save(&buffer, "PNG")) {
            ReportWriteFailure(parent, DisplayFileName(path), Tr::tr("l'immagine non si può codificare in PNG"));
            return false;
        }
    }
    return writeBytes(png);
}

bool ExportSamples(const DrawnGraph& graph, QWidget* parent, const QString& fileName)
{
    if (!graph.keepsSamples || graph.slotPeaks.empty()) {
        ReportMessage(parent, Tr::tr("Nessun campione da esportare: %1")
                                  .arg(Tr::tr("il grafico non ha ancora disegnato nessun periodo")));
        return false;
    }
    const GraphDescription& d = graph.description;
    const QByteArray path = QFile::encodeName(fileName);
    if (d.kind == GraphKind::SteadyState)
        return WriteCsvFile(parent, path, 0, [&](const TextSink& sink, const ProgressCallback& progress) {
            WriteSteadyStateCsv(d.parameters.N, d.dt, graph.period, sink, progress);
        });
    // The periods are run again, one after the other, in buffers of their own.
    const std::uint64_t buffers = kSampleColumns.size() * (static_cast<std::uint64_t>(d.parameters.N) + 2) * sizeof(double);
    return WriteCsvFile(parent, path, buffers, [&](const TextSink& sink, const ProgressCallback& progress) {
        SampleBuffers replayed;
        WriteTransientCsv(d.parameters, d.dt, graph.periods, replayed, sink, progress);
    });
}

void AskAndSaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent)
{
    QString filter = QString::fromUtf8(kPngFilter);
    const QString name = ChooseSaveName(parent, Tr::tr("Salva immagine"), Tr::tr("corrente.png"),
                                        QString::fromUtf8(kPngFilter) + QStringLiteral(";;") +
                                            QString::fromUtf8(kSvgFilter),
                                        &filter);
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
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(Tr::tr("Stampa"));
    if (dialog.exec() == QDialog::Accepted)
        PrintFigure(area, graph, printer);
}

} // namespace rlc
