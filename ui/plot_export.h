#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QWidget;

namespace rlc {

class PlotArea;
class SampleRecord;
struct DrawnGraph;

/// Asks for the name of a file to write, or returns an empty text when the user gives up; replaceable for tests.
using SaveNameChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                                              const QString& filters, QString* selectedFilter)>;

/// Sets the chooser the export commands ask and returns the previous one; an empty one restores Qt's file dialog.
SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser);

/// The save dialog's filters of the three kinds of file written.
inline constexpr char kPngFilter[] = "Immagine PNG (*.png)";
inline constexpr char kSvgFilter[] = "Immagine SVG (*.svg)";
inline constexpr char kCsvFilter[] = "Valori separati da virgole (*.csv)";

/// Asks the current chooser, or Qt's file dialog, for the name of a file to write; empty when the user gives up.
QString ChooseSaveName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filters,
                       QString* selectedFilter);

/// Returns `fileName`, or it with the suffix of the dialog's filter (".png" from "Immagine PNG (*.png)") where it has none.
QString WithSuffix(const QString& fileName, const QString& filter);

/// Puts the figure of the drawing in `area`, which shows `graph`, on the clipboard.
void CopyFigure(const PlotArea& area, const DrawnGraph& graph);

/// The two ways a figure is saved.
enum class FigureFormat { Png, Svg };

/// Saves the figure as PNG or SVG by the suffix of `fileName`; false, after one message over `parent`, when it could
/// not.
bool SaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName);

/// Saves the figure in `format`, whatever the name; false, after one message over `parent`, when it could not.
bool SaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent, const QString& fileName,
                FigureFormat format);

/// Writes the CSV of `samples` into `device`; false, with `reason` set, when a write falls short.
bool WriteSamplesCsv(const SampleRecord& samples, QIODevice& device, QString& reason);

/// Writes the samples of the graph as drawn to `fileName` as CSV; false, after one message over `parent`, when it
/// could not.
bool ExportSamples(const DrawnGraph& graph, QWidget* parent, const QString& fileName);

/// "Salva immagine...": asks for a PNG or SVG name over `parent` and saves the figure there.
void AskAndSaveFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent);

/// "Esporta campioni...": asks for a CSV name over `parent` and writes the samples there.
void AskAndExportSamples(const DrawnGraph& graph, QWidget* parent);

/// "Stampa...": asks for a printer over `parent` and prints the figure on one landscape page.
void AskAndPrintFigure(const PlotArea& area, const DrawnGraph& graph, QWidget* parent);

} // namespace rlc
