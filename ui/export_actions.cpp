/*
 * Gives a plot window its copy, save, CSV and print commands and does the work behind them. The
 * same four actions serve the window's shortcuts and the plot area's context menu. Saving and
 * exporting first ask for a name, complete it with the suffix of the chosen filter, and stop
 * silently when the name is empty. The file content is then produced by a callback handed to
 * WriteWholeFile, which reports failure by returning false with a reason. The name chooser is one
 * static object shared by all windows.
 */
#include "export_actions.h"

#include "controls.h"
#include "figure.h"
#include "form2.h"
#include "plot_area.h"
#include "whole_file.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QIODevice>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

#include <utility>

namespace rlc {

namespace {

// WithSuffix cuts the suffix out of these texts, so each must end with a single pattern in
// parentheses.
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
    // An empty std::function throws when called, so it is tested first, and emptiness is what
    // selects Qt's own dialog.
    if (CurrentChooser())
        return CurrentChooser()(parent, caption, suggested, filters, selectedFilter);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filters, selectedFilter);
}

// A name without a suffix takes the one of the filter chosen in the dialog.
QString WithSuffix(const QString& fileName, const QString& filter)
{
    // Whatever follows the last dot counts as a suffix: "corrente.2" is left alone, and SaveFigure
    // then refuses it.
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    const qsizetype star = filter.indexOf(QLatin1String("(*."));
    if (star < 0)
        return fileName;
    // Skips the bracket and the star and drops the closing bracket. In "Immagine PNG (*.png)" the
    // match is at 13 and the length is 20, so four characters from 15 give ".png".
    return fileName + filter.mid(star + 2, filter.size() - star - 3);
}

QAction* AddAction(Form2& window, const char* name, const char* text, QKeySequence::StandardKey key)
{
    // The window is the action's parent and deletes it.
    auto* action = new QAction(QString::fromUtf8(text), &window);
    action->setObjectName(QString::fromLatin1(name));
    // UnknownKey marks a command that has no shortcut.
    if (key != QKeySequence::UnknownKey)
        action->setShortcut(key);
    // The shortcut works while the focus is anywhere in the window, but only because the action is
    // also added to the window below.
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

} // namespace

bool WriteSamplesCsv(const SampleRecord& samples, QIODevice& device, QString& reason)
{
    bool written = true;
    samples.WriteCsv([&](std::string_view piece) {
        // After the first short write the && skips the device, so later pieces are dropped and the
        // error string read below is still that of the failed write.
        written = written && device.write(piece.data(), static_cast<qint64>(piece.size())) ==
                                 static_cast<qint64>(piece.size());
    });
    if (!written)
        reason = device.errorString();
    return written;
}

// Returning the previous chooser lets a caller put it back afterwards.
SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser) { return std::exchange(CurrentChooser(), std::move(chooser)); }

void CopyFigure(const Form2& window)
{
    QApplication::clipboard()->setImage(FigureImage(*window.plotArea(), window.drawn()));
}

bool SaveFigure(const Form2& window, const QString& fileName)
{
    // Lower case makes "A.SVG" an SVG, and only the last suffix counts, so "a.svg.png" is a PNG.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return SaveFigure(window, fileName, FigureFormat::Svg);
    if (suffix == QLatin1String("png"))
        return SaveFigure(window, fileName, FigureFormat::Png);
    ReportWriteFailure(const_cast<Form2*>(&window), fileName, QStringLiteral("il nome deve finire con .png o con .svg"));
    return false;
}

bool SaveFigure(const Form2& window, const QString& fileName, FigureFormat format)
{
    // The cast only provides a parent for messages; the figure is read through the const window.
    auto* parent = const_cast<Form2*>(&window);
    if (format == FigureFormat::Svg)
        return WriteWholeFile(parent, fileName, [&](QIODevice& device, QString& reason) {
            // When the strokes could not all be kept, this returns false with its reason before
            // writing anything to the device.
            return WriteFigureSvg(*window.plotArea(), window.drawn(), device, reason);
        });
    // The image is drawn before WriteWholeFile is called, so the callback only has to encode it.
    const QImage figure = FigureImage(*window.plotArea(), window.drawn());
    return WriteWholeFile(parent, fileName, [&](QIODevice& device, QString& reason) {
        if (figure.save(&device, "PNG"))
            return true;
        // QImage::save returns no more than a bool, so the reason comes from the device.
        reason = device.errorString();
        return false;
    });
}

bool ExportSamples(const Form2& window, const QString& fileName)
{
    auto* parent = const_cast<Form2*>(&window);
    const SampleRecord& samples = window.drawn().samples;
    if (samples.keepsNothing() || samples.periods() == 0) {
        // A recorded shortfall explains the absence better than the general text, which is used
        // only when there is none.
        const QString why = samples.shortfall().empty()
                                ? QStringLiteral("il grafico non ha ancora disegnato nessun periodo")
                                : QString::fromStdString(samples.shortfall());
        ReportMessage(parent, QStringLiteral("Nessun campione da esportare: %1").arg(why));
        return false;
    }
    // A shortfall with some samples kept is a notice and not a failure: the export goes on, so a
    // true result may still follow a message.
    if (!samples.shortfall().empty())
        ReportMessage(parent, QStringLiteral("Si esportano solo i campioni dell'ultimo periodo disegnato, perché "
                                             "quelli di tutti i periodi non entrano in memoria. %1")
                                  .arg(QString::fromStdString(samples.shortfall())));
    return WriteWholeFile(parent, fileName,
                          [&](QIODevice& device, QString& reason) { return WriteSamplesCsv(samples, device, reason); });
}

void PrintFigure(const Form2& window, QPrinter& printer) { PrintFigure(*window.plotArea(), window.drawn(), printer); }

// Call it once for each window, after its plot area exists: a second call would add four more
// actions, and Qt treats a shortcut held by two of them as ambiguous.
void InstallExportActions(Form2& window)
{
    QAction* copy = AddAction(window, "CopyFigure", "Copia immagine", QKeySequence::Copy);
    QAction* save = AddAction(window, "SaveFigure", "Salva immagine...", QKeySequence::Save);
    QAction* samples = AddAction(window, "ExportSamples", "Esporta campioni...", QKeySequence::UnknownKey);
    QAction* print = AddAction(window, "PrintFigure", "Stampa...", QKeySequence::Print);
    Form2* target = &window;
    const QList<QAction*> actions = {copy, save, samples, print};

    // The window is also the context object of the connections, so they end when it is destroyed.
    QObject::connect(copy, &QAction::triggered, target, [target] { CopyFigure(*target); });
    QObject::connect(save, &QAction::triggered, target, [target] {
        // The filter goes in as the preselected one and comes back as the one chosen: "corrente"
        // with the SVG filter becomes "corrente.svg".
        QString filter = QString::fromUtf8(kPngFilter);
        const QString name = ChooseSaveName(target, QStringLiteral("Salva immagine"), QStringLiteral("corrente.png"),
                                            QString::fromUtf8(kPngFilter) + QStringLiteral(";;") +
                                                QString::fromUtf8(kSvgFilter),
                                            &filter);
        // The result is dropped because SaveFigure has already told the user of a failure.
        if (!name.isEmpty())
            SaveFigure(*target, WithSuffix(name, filter));
    });
    QObject::connect(samples, &QAction::triggered, target, [target] {
        QString filter = QString::fromUtf8(kCsvFilter);
        const QString name = ChooseSaveName(target, QStringLiteral("Esporta campioni"), QStringLiteral("campioni.csv"),
                                            filter, &filter);
        if (!name.isEmpty())
            ExportSamples(*target, WithSuffix(name, filter));
    });
    QObject::connect(print, &QAction::triggered, target, [target] {
        QPrinter printer(QPrinter::HighResolution);
        // Set before the dialog is built, so that the dialog opens on landscape; it works on this
        // same printer, which then holds the user's choices.
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintDialog dialog(&printer, target);
        dialog.setWindowTitle(QStringLiteral("Stampa"));
        if (dialog.exec() == QDialog::Accepted)
            PrintFigure(*target, printer);
    });

    PlotArea* area = window.plotArea();
    // Without this policy the area would not emit the signal connected below.
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(area, &QWidget::customContextMenuRequested, target, [target, area, actions](QPoint position) {
        // The menu lives only while it is open and merely shows the actions, which belong to the
        // window and survive it.
        QMenu menu(target);
        menu.setObjectName(QStringLiteral("PlotMenu"));
        menu.addActions(actions);
        // The position arrives in the area's coordinates, while exec expects screen ones.
        menu.exec(area->mapToGlobal(position));
    });
}

} // namespace rlc
