#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QPrinter;
class QWidget;

namespace rlc {

class Form2;
class SampleRecord;

/// Asks for the name of a file to write, or returns an empty text when the user gives up; replaceable for tests.
using SaveNameChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                                              const QString& filters, QString* selectedFilter)>;

/// Sets the chooser the export actions ask and returns the previous one; an empty one restores Qt's file dialog.
SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser);

/// Gives the plot window "Copia immagine", "Salva immagine...", "Esporta campioni..." and "Stampa..." in the plot
/// area's context menu and as the window's shortcuts.
void InstallExportActions(Form2& window);

/// Puts the figure of the plot window on the clipboard.
void CopyFigure(const Form2& window);

/// The two ways a figure is saved.
enum class FigureFormat { Png, Svg };

/// Saves the figure as PNG or SVG by the suffix of `fileName`; false, after one message, when it could not.
bool SaveFigure(const Form2& window, const QString& fileName);

/// Saves the figure in `format`, whatever the name; false, after one message, when it could not.
bool SaveFigure(const Form2& window, const QString& fileName, FigureFormat format);

/// Writes the CSV of `samples` into `device`; false, with `reason` set, when a write falls short.
bool WriteSamplesCsv(const SampleRecord& samples, QIODevice& device, QString& reason);

/// Writes the samples of the graph as drawn to `fileName` as CSV; false, after one message, when it could not.
bool ExportSamples(const Form2& window, const QString& fileName);

/// Prints the figure of the plot window on `printer`.
void PrintFigure(const Form2& window, QPrinter& printer);

} // namespace rlc
