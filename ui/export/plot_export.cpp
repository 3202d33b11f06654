#include "export/plot_export.h"

#include "commands/commands.h"
#include "widgets/controls.h"
#include "core/fault.h"
#include "core/memory_guard.h"
#include "plot/figure.h"
#include "plot/drawn_graph.h"
#include "simulation/exact_solution.h"
#include "plot/plot_area.h"
#include "files/whole_file.h"
#include "text/figure_width.h"
#include "export/view_figure.h"
#include "plot/exact_overlay.h"
#include "plot/graph_drawing.h"
#include "plot/graph_samples.h"
#include "plot/scope_view.h"
#include "plot/view_drawing.h"

#include <QCoreApplication>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QIODevice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace rlc {

namespace {

// The exports' file-name checks and failure messages, translated in the context rlc::PlotExport.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::PlotExport)
};

// The figure formats the program writes, each with its suffix and its line in the save dialog's list of types.
struct FigureFileType {
    FigureFormat format;
    const char* suffix;
    const char* filter;
};

constexpr FigureFileType kFigureFileTypes[] = {
    {FigureFormat::Png, "png", kPngFilter},
    {FigureFormat::Svg, "svg", kSvgFilter},
};

// The type of figure `fileName` names by its suffix, in any case, or null for a suffix the program does not write.
const FigureFileType* FigureFileTypeOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const FigureFileType& type : kFigureFileTypes)
        if (suffix.compare(QLatin1String(type.suffix), Qt::CaseInsensitive) == 0)
            return &type;
    return nullptr;
}

// ".png o con .svg": the suffixes a figure's name may end with, as a message lists them.
QString FigureSuffixes()
{
    QString list;
    const qsizetype count = std::ssize(kFigureFileTypes);
    for (qsizetype k = 0; k < count; ++k) {
        if (k > 0)
            list += k + 1 == count ? Tr::tr(" o con ") : QStringLiteral(", ");
        list += QLatin1Char('.') + QLatin1String(kFigureFileTypes[k].suffix);
    }
    return list;
}

// The kinds of file the save dialog is asked for, each remembering its own folder.
enum class SavedKind { Figure, Samples };

// The folder the last file of `kind` was saved in during this run; empty before the first.
QString& LastFolder(SavedKind kind)
{
    static QString figures, samples;
    return kind == SavedKind::Figure ? figures : samples;
}

// The name the dialog suggests: `name` in the folder of the last file of `kind`, while that folder is still there.
QString Suggested(SavedKind kind, const QString& name)
{
    const QString& folder = LastFolder(kind);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? QDir(folder).filePath(name) : name;
}

void Remember(SavedKind kind, const QString& fileName) { LastFolder(kind) = QFileInfo(fileName).absolutePath(); }

// Writes the file dialog's sizes and dates as Italian does ("22/12/24, 10:00"), where Qt's model writes them in the
// language of the desktop's environment, whatever the interface speaks.
class ItalianFileDetails : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
        if (!model)
            return;
        if (index.column() == kSizeColumn && !model->isDir(index))
            option->text = ItalianLocale().formattedDataSize(model->size(index));
        else if (index.column() == kDateColumn)
            option->text = ItalianLocale().toString(model->lastModified(index), QLocale::ShortFormat);
    }

private:
    static constexpr int kSizeColumn = 1; // QFileSystemModel's columns: name, size, type, date modified
    static constexpr int kDateColumn = 3;
};

SaveNameChooser& CurrentChooser()
{
    static SaveNameChooser chooser;
    return chooser;
}

// Qt's own file dialog, in Italian, dates included, whatever the desktop's language.
QString AskForSaveName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filters,
                       QString* selectedFilter)
{
    // The dialog's model writes file types in the default locale; it is Italian while the dialog is open, and numbers
    // are never written through it.
    const QLocale previous;
    QLocale::setDefault(ItalianLocale());
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    QFileDialog dialog(parent, caption, QString(), filters);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        details->setItemDelegate(new ItalianFileDetails(details));
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (QFileInfo(suggested).isAbsolute())
        dialog.setDirectory(QFileInfo(suggested).absolutePath());
    dialog.selectFile(QFileInfo(suggested).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

} // namespace

bool WriteCsvFile(QWidget* parent, const QByteArray& path, std::uint64_t bytes, const CsvProducer& produce,
                  CsvDialect dialect)
{
    return WriteCsvFileWith(ProgressRunner(parent), parent, path, bytes, produce, dialect);
}

SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser) { return std::exchange(CurrentChooser(), std::move(chooser)); }

QString ChooseSaveName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filters,
                       QString* selectedFilter)
{
    if (CurrentChooser())
        return CurrentChooser()(parent, caption, suggested, filters, selectedFilter);
    return AskForSaveName(parent, caption, suggested, filters, selectedFilter);
}

QString WithSuffix(const QString& fileName, const QString& filter)
{
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    const qsizetype star = filter.indexOf(QLatin1String("(*."));
    if (star < 0)
        return fileName;
    return fileName + filter.mid(star + 2, filter.size() - star - 3);
}

void CopyFigure(const PlotArea& area, const DrawnGraph& graph, const FigureExtras* extras)
{
    QApplication::clipboard()->setImage(FigureImage(area, graph, extras));
}

bool SaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName)
{
    if (const FigureFileType* type = FigureFileTypeOf(fileName))
        return SaveFigure(area, graph, parent, fileName, type->format);
    ReportWriteFailure(parent, fileName, Tr::tr("il nome deve finire con %1").arg(FigureSuffixes()));
    return false;
}

bool SaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName,
                FigureFormat format, const FigureExtras* extras)
{
    return SaveFigureFile(area, graph, parent, QFile::encodeName(fileName), format, extras);
}

bool WritePngFile(QWidget* parent, const QByteArray& path, const QImage& figure)
{
    // Encoded in memory first: the encoder's own complaints about a failing device never reach the terminal.
    QByteArray png;
    {
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !figure.save(&buffer, "PNG")) {
            ReportWriteFailure(parent, DisplayFileName(path), Tr::tr("l'immagine non si può codificare in PNG"));
            return false;
        }
    }
    return WriteFile(parent, path, [&](QIODevice& device, QString& reason) {
               if (device.write(png) == png.size())
                   return true;
               reason = device.errorString();
               return false;
           }) == WriteOutcome::Written;
}

bool SaveInFormat(QWidget* parent, const QByteArray& path, FigureFormat format, const ContentWriter& svg,
                  const ContentWriter& pdf, const std::function<QImage()>& png)
{
    switch (format) { // every format a figure is written in, so that one added is not written as another
    case FigureFormat::Svg: return WriteFile(parent, path, svg) == WriteOutcome::Written;
    case FigureFormat::Pdf: return WriteFile(parent, path, pdf) == WriteOutcome::Written;
    case FigureFormat::Png: break;
    }
    return WritePngFile(parent, path, png());
}

bool SaveFigureFile(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QByteArray& path,
                    FigureFormat format, const FigureExtras* extras)
{
    return SaveInFormat(
        parent, path, format,
        [&](QIODevice& device, QString& reason) { return WriteFigureSvg(area, graph, device, reason, extras); },
        [&](QIODevice& device, QString& reason) { return WriteFigurePdf(area, graph, device, reason, extras); },
        [&] { return FigureImage(area, graph, extras); });
}

bool ExportSamples(const DrawnGraph& graph, QWidget* parent, const QString& fileName, bool exact, CsvDialect dialect)
{
    if (!graph.keepsSamples || graph.slotPeaks.empty()) {
        ReportMessage(parent, Tr::tr("Nessun campione da esportare: %1")
                                  .arg(Tr::tr("il grafico non ha ancora disegnato nessun periodo")));
        return false;
    }
    const GraphDescription& d = graph.description;
    const QByteArray path = QFile::encodeName(fileName);
    const bool steadyState = d.kind == GraphKind::SteadyState;
    // The exact column, or why it cannot be written: no exact solution, or a steady-state graph with no steady state.
    const ExactCsvColumn exactColumn = exact ? ChooseExactCsvColumn(d.parameters, steadyState) : ExactCsvColumn{};
    const ExactSolution* const column = exactColumn.get();
    const std::uint64_t columnBytes = exactColumn.BytesFor(d.parameters.N);
    const QString missing = QString::fromStdString(exactColumn.missing);
    bool written = false;
    if (steadyState) {
        written = WriteCsvFile(parent, path, columnBytes, [&](const TextSink& sink, const ProgressCallback& progress) {
            WriteSteadyStateCsv(d.parameters, d.dt, graph.period, sink, progress, column);
        }, dialect);
    } else {
        // The periods are run again, one after the other, in buffers of their own.
        written = WriteCsvFile(parent, path, SampleBuffers::BytesFor(d.parameters.N) + columnBytes,
                               [&](const TextSink& sink, const ProgressCallback& progress) {
                                   SampleBuffers replayed;
                                   WriteTransientCsv(d.parameters, d.dt, graph.periods, replayed, sink, progress, column);
                               }, dialect);
    }
    if (written && !missing.isEmpty())
        ReportMessage(parent, Tr::tr("Il file \"%1\" è stato salvato senza la colonna \"iserie esatta [A]\": %2")
                                  .arg(DisplayFileName(path), missing));
    return written;
}

void AskAndWriteFigure(QWidget* parent, const QString& name, const FigureWriter& write)
{
    QStringList filters;
    for (const FigureFileType& type : kFigureFileTypes)
        filters.append(Tr::tr(type.filter));
    QString filter = filters.constFirst();
    QString chosen = Suggested(SavedKind::Figure, name);
    const FigureFileType* type = nullptr;
    // A name the program cannot write brings the dialog back, with the reason, until one it can or a cancel.
    for (;;) {
        chosen = ChooseSaveName(parent, Tr::tr("Salva immagine"), chosen, filters.join(QStringLiteral(";;")), &filter);
        if (chosen.isEmpty())
            return;
        chosen = WithSuffix(chosen, filter);
        if ((type = FigureFileTypeOf(chosen)))
            break;
        ReportMessage(parent, Tr::tr("Il file \"%1\" non è stato salvato: il nome deve finire con %2, i formati in cui "
                                     "il programma salva le immagini. Scegliere un altro nome.")
                                  .arg(QFileInfo(chosen).fileName(), FigureSuffixes()));
    }
    if (write(chosen, type->format))
        Remember(SavedKind::Figure, chosen);
}

void AskAndWriteCsv(QWidget* parent, const QString& name, const CsvWriter& write)
{
    const QString plain = Tr::tr(kCsvFilter), italian = Tr::tr(kItalianCsvFilter);
    QString filter = plain;
    const QString chosen = ChooseSaveName(parent, Tr::tr("Esporta campioni"), Suggested(SavedKind::Samples, name),
                                          plain + QStringLiteral(";;") + italian, &filter);
    const CsvDialect dialect = filter == italian ? CsvDialect::Italian : CsvDialect::Plain;
    if (!chosen.isEmpty() && write(WithSuffix(chosen, filter), dialect))
        Remember(SavedKind::Samples, WithSuffix(chosen, filter));
}

namespace {

FigureWidthChooser& WidthChooser()
{
    static FigureWidthChooser chooser;
    return chooser;
}

std::optional<int> AskFigureWidth(QWidget* parent, int current)
{
    if (const FigureWidthChooser& chooser = WidthChooser())
        return chooser(parent, current);
    bool ok = false;
    const int width = QInputDialog::getInt(
        parent, Tr::tr("Salva immagine"),
        Tr::tr("Larghezza dell'immagine in pixel, da %1 a %2: il grafico è ridisegnato a quella larghezza, non "
               "ingrandito.")
            .arg(kMinFigureWidth)
            .arg(kMaxFigureWidth),
        std::clamp(current, kMinFigureWidth, kMaxFigureWidth), kMinFigureWidth, kMaxFigureWidth, 1, &ok);
    return ok ? std::optional<int>(width) : std::nullopt;
}

} // namespace

FigureWidthChooser SetFigureWidthChooser(FigureWidthChooser chooser)
{
    return std::exchange(WidthChooser(), std::move(chooser));
}

bool SaveFigureAtWidth(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName,
                       int width, bool scope)
{
    // The width is the image's, in its pixels: on a scaled screen, the area's logical width times its ratio.
    const qreal ratio = area.image().devicePixelRatio();
    PlotArea sized(FigureAreaSize(qRound(width / ratio)));
    DrawAgain(graph, sized);
    if (scope) {
        // The scope view in place of the drawing, built over the sized plot as the window builds it over its own.
        GraphSamples samples(graph);
        const ScopeDrawing drawing = BuildScope(samples, graph, sized.plotGeometry().size);
        const FigureExtras extras = ScopeFigureExtras(sized, drawing);
        return SaveFigure(sized, graph, parent, fileName, FigureFormat::Png, &extras);
    }
    const bool exact = area.overlayShown();
    if (exact)
        sized.SetOverlay(ExactPolylines(graph, sized.plotGeometry()));
    if (!graph.slotPeaks.empty()) {
        GraphSamples samples(graph);
        sized.SetView(area.view(), BuildDecoration(graph, samples, area.view(), sized.plotGeometry(), exact));
    }
    const FigureExtras extras = ViewFigureExtras(sized, graph);
    return SaveFigure(sized, graph, parent, fileName, FigureFormat::Png, &extras);
}

void AskAndSaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const FigureExtras* extras,
                      bool scope)
{
    AskAndWriteFigure(parent, Tr::tr("corrente.png"), [&](const QString& fileName, FigureFormat format) {
        if (format != FigureFormat::Png || !graph.keepsSamples)
            return SaveFigure(area, graph, parent, fileName, format, extras);
        const int current = qRound(FigureWidth(area) * area.image().devicePixelRatio());
        const std::optional<int> width = AskFigureWidth(parent, current);
        if (!width)
            return false;
        if (*width == current)
            return SaveFigure(area, graph, parent, fileName, format, extras);
        return SaveFigureAtWidth(area, graph, parent, fileName, *width, scope);
    });
}

void AskAndWriteSizedFigure(QWidget* parent, const QString& name, int logicalWidth, const SizedFigureWriter& write)
{
    AskAndWriteFigure(parent, name, [&](const QString& fileName, FigureFormat format) {
        if (format != FigureFormat::Png)
            return write(fileName, format, std::nullopt);
        // Widths are the image's pixels: on a scaled screen, the logical width times the scale.
        const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
        const int current = qRound(logicalWidth * ratio);
        const std::optional<int> width = AskFigureWidth(parent, current);
        if (!width)
            return false;
        if (*width == current)
            return write(fileName, format, std::nullopt);
        return write(fileName, format, qRound(*width / ratio));
    });
}

void AskAndExportSamples(const DrawnGraph& graph, QWidget* parent, bool exact)
{
    AskAndWriteCsv(parent, Tr::tr("campioni.csv"),
                   [&](const QString& fileName, CsvDialect dialect) {
                       return ExportSamples(graph, parent, fileName, exact, dialect);
                   });
}

void PreviewAndPrint(QWidget* parent, const PdfMetadata& metadata, const std::function<void(QPrinter& printer)>& print)
{
    QPrinter printer(QPrinter::HighResolution);
    PrepareFigurePrinter(printer);
    printer.setDocName(metadata.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(Tr::tr("Anteprima di stampa"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&print](QPrinter* target) {
        print(*target);
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Printed to a PDF file, it gets the subject every PDF of the program has; Qt's printer writes no subject.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        AddPdfSubject(parent, printer.outputFileName(), metadata.subject);
}

bool AddPdfSubject(QWidget* parent, const QString& fileName, const QString& subject)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pdf = WithPdfSubject(file.readAll(), subject);
    file.close();
    return WriteWholeFile(parent, fileName, [&pdf](QIODevice& device, QString& reason) {
        if (device.write(pdf) == pdf.size())
            return true;
        reason = device.errorString();
        return false;
    });
}

void AskAndPrintFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const FigureExtras* extras)
{
    const GraphDescription& drawn = graph.description;
    PreviewAndPrint(parent,
                    FigureMetadata(drawn.caption.isEmpty() ? Tr::tr("Corrente in funzione del tempo") : drawn.caption,
                                   drawn.parameters),
                    [&](QPrinter& printer) { PrintFigure(area, graph, printer, extras); });
}

} // namespace rlc
