#pragma once

// The resonance curve's exports: the figure copied, saved or printed, its legend, and its points written as CSV.

#include "export/plot_export.h"
#include "resonance/resonance_curve.h"
#include "resonance/resonance_plot.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QIODevice;
class QPrinter;
class QWidget;

namespace rlc {

/// Returns the lines written under the chart: what it shows, the seven parameters, fris, Qris and the range, the band
/// and the measured Q, and the note on missing points where there is one.
QStringList ResonanceLegend(const ResonanceCurve& curve);

/// Returns the size of the chart whose figure is `figureWidth` pixels wide, at the window's height, so that the curve is
/// drawn at that width rather than scaled.
QSize ResonanceChartSizeFor(int figureWidth);

/// Returns the figure: the chart at `ratio` device pixels to a logical one, and its legend under it.
QImage ResonanceFigureImage(const ResonanceChart& chart, qreal ratio = 1.0);

/// Writes the figure as SVG, the chart as vectors; false, with `reason` set, where it could not.
bool WriteResonanceSvg(const ResonanceChart& chart, QIODevice& device, QString& reason);

/// Writes the figure as a one-page PDF, as it is printed; false, with `reason` set, where it could not.
bool WriteResonancePdf(const ResonanceChart& chart, QIODevice& device, QString& reason);

/// Prints the figure on one page, as vectors, fitted to the page inside its margins.
void PrintResonanceFigure(const ResonanceChart& chart, QPrinter& printer);


/// Puts the figure on the clipboard.
void CopyResonanceFigure(const ResonanceChart& chart);

/// Saves the figure in `format`; false, after one message over `parent`, when it could not.
bool SaveResonanceFigure(const ResonanceChart& chart, QWidget* parent, const QByteArray& path, FigureFormat format);


/// "Salva immagine...": asks for the name of a figure over `parent` as the plot window does, and a PNG's width, and
/// saves it there, drawn again at that width.
void AskAndSaveResonanceFigure(const ResonanceChart& chart, QWidget* parent);

/// "Esporta campioni...": asks for a CSV name over `parent` as the plot window does and writes the sweep there.
void AskAndExportResonanceCsv(const ResonanceCurve& curve, QWidget* parent);

/// "Stampa...": shows the figure in a print preview over `parent`, from which it is printed on one landscape page.
void AskAndPrintResonanceFigure(const ResonanceChart& chart, QWidget* parent);

} // namespace rlc
