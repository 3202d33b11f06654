#pragma once

// The plot window's exports: the figure copied, saved or printed, and the samples written as CSV.

#include "files/whole_file.h"
#include "simulation/period_log.h"
#include "export/csv_file.h"
#include "plot/figure.h"
#include "simulation/period_stepper.h"

#include <QByteArray>
#include <QtGlobal>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QIODevice;
class QPrinter;
class QImage;
class QWidget;

namespace rlc {

class PlotArea;
struct DrawnGraph;
struct FigureExtras;

/// Asks for the name of a file to write, or returns an empty text when the user gives up; replaceable for tests.
using SaveNameChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                                              const QString& filters, QString* selectedFilter)>;

/// Sets the chooser the export commands ask and returns the previous one; an empty one restores Qt's file dialog.
SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser);

/// Asks for the width in pixels, from 200 to 10000, that a PNG figure now `current` pixels wide is drawn at, or
/// returns nothing when the user gives up; replaceable for tests.
using FigureWidthChooser = std::function<std::optional<int>(QWidget* parent, int current)>;

/// Sets the chooser "Salva immagine..." asks for a PNG's width and returns the previous one; an empty one restores
/// Qt's input dialog.
FigureWidthChooser SetFigureWidthChooser(FigureWidthChooser chooser);

/// Saves the figure of the graph shown in `area` as a PNG file `width` pixels wide (on a scaled screen, the nearest
/// width its scale draws), the graph, the exact overlay and the view, or the scope view where `scope` says the window
/// shows it, drawn again at that width rather than scaled; false, after one message over `parent`, when it could not.
bool SaveFigureAtWidth(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName,
                       int width, bool scope = false);

/// The save dialog's filters of the three kinds of file written.
inline constexpr char kPngFilter[] = QT_TRANSLATE_NOOP("rlc::PlotExport", "Immagine PNG (*.png)");
inline constexpr char kSvgFilter[] = QT_TRANSLATE_NOOP("rlc::PlotExport", "Immagine SVG (*.svg)");
inline constexpr char kCsvFilter[] = QT_TRANSLATE_NOOP("rlc::PlotExport", "Valori separati da virgole (*.csv)");
/// The second CSV filter: the same file for spreadsheets set to Italian, with semicolons and decimal commas.
inline constexpr char kItalianCsvFilter[] =
    QT_TRANSLATE_NOOP("rlc::PlotExport", "CSV per fogli di calcolo in italiano (*.csv)");

/// Asks the current chooser, or Qt's file dialog, for the name of a file to write; empty when the user gives up.
QString ChooseSaveName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filters,
                       QString* selectedFilter);

/// Returns `fileName`, or it with the suffix of the dialog's filter (".png" from "Immagine PNG (*.png)") where it has none.
QString WithSuffix(const QString& fileName, const QString& filter);

/// Puts the figure of the drawing in `area`, which shows `graph`, on the clipboard.
void CopyFigure(const PlotArea& area, const DrawnGraph& graph, const FigureExtras* extras = nullptr);

/// The ways a figure is saved: the dialog offers PNG and SVG, the command line PDF too.
enum class FigureFormat { Png, Svg, Pdf };

/// Saves the figure as PNG or SVG by the suffix of `fileName`; false, after one message over `parent`, when it could
/// not.
bool SaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName);

/// Saves the figure in `format`, whatever the name; false, after one message over `parent`, when it could not.
bool SaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName,
                FigureFormat format, const FigureExtras* extras = nullptr);

/// Writes `figure` as a PNG file at the byte path `path`, encoded whole before the file is touched; false, after one
/// message, when it could not.
bool WritePngFile(QWidget* parent, const QByteArray& path, const QImage& figure);

/// Saves a figure in `format` into the file named by the bytes `path`: SVG and PDF as `svg` and `pdf` write them, PNG
/// as the image `png` makes; false, after one message over `parent`, when it could not.
bool SaveInFormat(QWidget* parent, const QByteArray& path, FigureFormat format, const ContentWriter& svg,
                  const ContentWriter& pdf, const std::function<QImage()>& png);

/// Saves the figure in `format` into the file named by the bytes `path`, exactly as given; as SaveFigure otherwise.
bool SaveFigureFile(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QByteArray& path,
                    FigureFormat format, const FigureExtras* extras = nullptr);

/// Writes the CSV `produce` makes into the file named by the bytes `path`, under the progress dialog over `parent`,
/// after counting the `bytes` it holds meanwhile; Annulla or a signal abandons the file. True when it was written.
bool WriteCsvFile(QWidget* parent, const QByteArray& path, std::uint64_t bytes, const CsvProducer& produce,
                  CsvDialect dialect = CsvDialect::Plain);

/// Writes every sample of the graph as drawn to `fileName` as CSV, each period of a transient graph run again from
/// its start, with the circuit's exact current as a last column where `exact` asks for it; false, after one message
/// over `parent`, when it could not. A file written without the exact column it was asked for says why in a message.
bool ExportSamples(const DrawnGraph& graph, QWidget* parent, const QString& fileName, bool exact = false,
                   CsvDialect dialect = CsvDialect::Plain);

/// Writes a figure into the file `fileName` in `format`; true when it was written.
using FigureWriter = std::function<bool(const QString& fileName, FigureFormat format)>;

/// Asks over `parent` for a figure's name, suggesting `name` in the folder of the last figure saved and bringing the
/// dialog back with the reason while the name ends with no format the program writes, then saves it through `write`.
void AskAndWriteFigure(QWidget* parent, const QString& name, const FigureWriter& write);

/// Writes a CSV into the file `fileName` in `dialect`; true when it was written.
using CsvWriter = std::function<bool(const QString& fileName, CsvDialect dialect)>;

/// Asks over `parent` for a CSV name and its dialect (the program's own, or for spreadsheets in Italian), suggesting
/// `name` in the folder of the last CSV written, and writes it through `write`.
void AskAndWriteCsv(QWidget* parent, const QString& name, const CsvWriter& write);

/// Writes a figure into the file `fileName` in `format`, drawn again `width` logical pixels wide where one is given
/// (a PNG at another width than the window's); true when it was written.
using SizedFigureWriter = std::function<bool(const QString& fileName, FigureFormat format, std::optional<int> width)>;

/// "Salva immagine..." of a chart window: asks over `parent` for a figure's name as AskAndWriteFigure does and, for a
/// PNG, its width in the image's pixels (the figure's own `logicalWidth` at the scale of `parent` by default), then
/// saves it through `write`.
void AskAndWriteSizedFigure(QWidget* parent, const QString& name, int logicalWidth, const SizedFigureWriter& write);

/// "Salva immagine...": asks for a PNG or SVG name over `parent`, and a PNG's width, and saves the figure there, with
/// `extras` at the window's width; at another, drawn again with the view, or the scope view where `scope` says so.
void AskAndSaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent,
                      const FigureExtras* extras = nullptr, bool scope = false);

/// "Esporta campioni...": asks for a CSV name over `parent` and writes the samples there, with the exact current where
/// `exact` asks for it.
void AskAndExportSamples(const DrawnGraph& graph, QWidget* parent, bool exact = false);

/// Opens the print preview over `parent`, in Italian, which `print` paints into and from which the page is printed;
/// printed to a PDF file, the file has `metadata` as a written PDF has.
void PreviewAndPrint(QWidget* parent, const PdfMetadata& metadata, const std::function<void(QPrinter& printer)>& print);

/// Adds `subject` to the PDF file `fileName` that a printer wrote, the whole file written again; false where it fails.
bool AddPdfSubject(QWidget* parent, const QString& fileName, const QString& subject);

/// "Stampa...": shows the figure in a print preview over `parent`, from which it is printed on one landscape page.
void AskAndPrintFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent,
                       const FigureExtras* extras = nullptr);

} // namespace rlc
