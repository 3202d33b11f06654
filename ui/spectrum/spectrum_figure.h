#pragma once

/// The spectrum's figure and files: the chart with its legend as PNG, SVG, PDF, on the clipboard and on paper, and its CSV.

#include "export/plot_export.h"
#include "spectrum/spectrum_chart.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

class QIODevice;
class QPrinter;
class QWidget;

namespace rlc {

/// Returns the lines written under the chart (view/spectrum_texts' SpectrumLegendLines).
QStringList SpectrumLegend(const Spectrum& spectrum);

/// Returns the size of the chart whose figure is `figureWidth` pixels wide, at the window's height, so that the bars
/// are drawn at that width rather than scaled.
QSize SpectrumChartSizeFor(int figureWidth);

/// Returns the figure: the chart at `ratio` device pixels to a logical one, and its legend under it.
QImage SpectrumFigureImage(const SpectrumChart& chart, qreal ratio = 1.0);

/// Writes the figure as SVG, the chart as vectors; false, with `reason` set, where it could not.
bool WriteSpectrumSvg(const SpectrumChart& chart, QIODevice& device, QString& reason);

/// Writes the figure as a one-page PDF, as it is printed; false, with `reason` set, where it could not.
bool WriteSpectrumPdf(const SpectrumChart& chart, QIODevice& device, QString& reason);

/// Saves the figure in `format`; false, after one message over `parent`, when it could not.
bool SaveSpectrumFigure(const SpectrumChart& chart, QWidget* parent, const QByteArray& path, FigureFormat format);

/// Puts the figure on the clipboard.
void CopySpectrumFigure(const SpectrumChart& chart);

/// "Salva immagine...": asks for a figure's name over `parent` as the plot window does, and a PNG's width, and saves
/// it there, drawn again at that width.
void AskAndSaveSpectrumFigure(const SpectrumChart& chart, QWidget* parent);

/// "Esporta campioni...": asks for a CSV name over `parent` and writes the spectrum there.
void AskAndExportSpectrumCsv(const Spectrum& spectrum, QWidget* parent);

/// Prints the figure on one page, as vectors, fitted to the page inside its margins.
void PrintSpectrumFigure(const SpectrumChart& chart, QPrinter& printer);

/// "Stampa...": shows the figure in a print preview over `parent`, from which it is printed.
void AskAndPrintSpectrumFigure(const SpectrumChart& chart, QWidget* parent);

} // namespace rlc
