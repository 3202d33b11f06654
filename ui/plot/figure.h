#pragma once

// The figure of a drawing: the plot with numbered axes and its legend, painted for PNG, SVG, PDF and the printer.

#include "core/circuit_parameters.h"
#include "plot/axis_marks.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;
class QPainter;
class QPrinter;

namespace rlc {

class PlotArea;
struct DrawnGraph;

/// What a figure shows besides the drawing and its exact solution, as the window shows it: painted over the drawing,
/// told in the legend and numbered on the axes.
struct FigureExtras {
    /// Paints over the drawing everything the window paints over it, the exact solution included (the figure paints
    /// that itself without it), into a painter whose origin is the drawing's top left corner in its logical pixels and
    /// which is clipped to `plot`, the drawing's rectangle there.
    std::function<void(QPainter& painter, const QRectF& plot)> paintOver;
    /// Whether paintOver paints the whole drawing anew (a zoomed view, one scale), so its vectors leave the kept lines out.
    bool replacesDrawing = false;
    /// Lines added at the end of the legend, such as what each extra trace stands for.
    QStringList legendLines;
    /// Where not empty, the legend's lines after the caption and the parameters, in place of the drawing's own (its time,
    /// its current axis, the exact and measured lines): a view with axes of its own, such as the scope view, tells them.
    QStringList legendInPlace;
    /// The current 40 units stand for in every period of a transient graph drawn on one scale.
    std::optional<double> commonPeak;
    /// The numbers under the time ticks and beside the vertical ticks, in place of the whole view's where not empty.
    std::vector<AxisMark> timeMarks, currentMarks;
    /// The seconds and the amperes between those numbers, at round steps: the legend then tells these steps and writes
    /// its values with an SI prefix, as the numbers are written; 0 for the whole view's numbers.
    double timeStep = 0.0, currentStep = 0.0;
};

/// Returns the seven parameters as a figure's legend lists them: "E = 10 V;  R = 25 ohm; ...".
QString ParametersLine(const CircuitParameters& parameters);

/// Returns the lines written under the drawing: the caption, the seven parameters, the time the width spans, the
/// current that 40 units stand for, whether the stepping is unstable and, with `exactShown`, what the dashed line is.
QStringList FigureLegend(const DrawnGraph& graph, bool exactShown = false, const FigureExtras* extras = nullptr);

/// Returns the numbers under the time ticks of the whole view: "0", then each tick's time with an SI prefix.
std::vector<AxisMark> TimeMarks(const DrawnGraph& graph);

/// Returns the numbers beside the vertical ticks: the current 40 units above and below the axis stand for, and 0.
std::vector<AxisMark> CurrentMarks(const DrawnGraph& graph, std::optional<double> commonPeak = std::nullopt);

/// Returns where the retained drawing lies in a figure of `area`, in the figure's logical pixels.
QRect FigurePlotRect(const PlotArea& area);

/// Returns the width in pixels of the figure drawn from `area`: its plot with the margins and the numbers beside it.
int FigureWidth(const PlotArea& area);

/// Returns the size of a plot area of the window's height whose figure is `width` pixels wide, so that the graph is
/// drawn at that width rather than scaled; the window's own without one.
QSize FigureAreaSize(std::optional<int> width);

/// Returns the figure: the retained drawing pixel for pixel, at its device pixel ratio, any overlay over it, the
/// numbered axes beside it and the legend under it.
QImage FigureImage(const PlotArea& area, const DrawnGraph& graph, const FigureExtras* extras = nullptr);

/// Writes the figure as SVG, the drawing's lines as vectors; false, with `reason` set, where it could not.
bool WriteFigureSvg(const PlotArea& area, const DrawnGraph& graph, QIODevice& device, QString& reason,
                    const FigureExtras* extras = nullptr);

/// Writes the figure as a one-page PDF, as it is printed; false, with `reason` set, where it could not.
bool WriteFigurePdf(const PlotArea& area, const DrawnGraph& graph, QIODevice& device, QString& reason,
                    const FigureExtras* extras = nullptr);

/// Returns at most the bytes a figure file of `area` takes while it is made, as vectors (SVG, PDF) or PNG, for a
/// drawing of `points` points in `strokes` polylines.
std::uint64_t FigureBytes(const PlotArea& area, bool vector, std::int64_t points, std::int64_t strokes);

/// Prints the figure on one page, as vectors, fitted to the page inside its margins; false where the drawing's lines
/// were given up for memory and its pixels were printed in their place.
bool PrintFigure(const PlotArea& area, const DrawnGraph& graph, QPrinter& printer, const FigureExtras* extras = nullptr);

/// Paints a figure of `size` logical pixels with `paint` on the page `painter` is open on, as large as its printable
/// area allows and centred in it.
void PaintFittedToPage(QPainter& painter, QSize size, const std::function<void(QPainter&)>& paint);

/// Writes the figure of `size` that `paint` paints as SVG, titled and described; false, with `reason` set and nothing
/// written, where `paint` returns false for strokes it lost, and false with `reason` set where the device falls short.
bool WriteSvgImage(QIODevice& device, QString& reason, const QString& title, const QString& description, QSize size,
                   const std::function<bool(QPainter&)>& paint);

/// The study's title and notes, printed at the top of every figure (PNG, SVG, PDF and print) while either is set.
struct FigureHeading {
    QString title;
    QString notes;
};

/// Sets the heading every figure made from now on carries; an empty one leaves the figures as they are.
void SetFigureHeading(FigureHeading heading);

/// Returns the heading the figures carry.
const FigureHeading& CurrentFigureHeading();

/// Returns the height in logical pixels the current heading takes above a figure `width` wide: 0 without one.
int HeadingHeight(int width);

/// Paints the current heading across `width` at the top of what `painter` paints on.
void PaintHeading(QPainter& painter, int width);

/// Returns `figure` with the current heading above it, at its device pixel ratio; `figure` itself without one.
QImage WithHeading(const QImage& figure);

/// What every PDF the program writes tells of itself: its title, the study's title or else the figure's caption, and
/// its subject, the study's notes or else the figure's parameters ("E = 10 V; R = 25 ohm; ...").
struct PdfMetadata {
    QString title;
    QString subject;
};

/// Returns the metadata of a figure with `caption` drawn for `parameters`.
PdfMetadata FigureMetadata(const QString& caption, const CircuitParameters& parameters);

/// Returns `pdf`, a document Qt wrote, with `subject` in its information dictionary and its cross references moved
/// to match; `pdf` as it is where it has no such dictionary.
QByteArray WithPdfSubject(const QByteArray& pdf, const QString& subject);

/// Writes one landscape A4 page with margins, the figure of `size` that `paint` paints fitted to it, as PDF with
/// `metadata`; false, with `reason` set, where the device falls short.
bool WritePdfPage(QIODevice& device, QString& reason, const PdfMetadata& metadata, QSize size,
                  const std::function<void(QPainter&)>& paint);

/// Returns the figures' font for painting on `painter`'s device: sized so that its text takes the logical pixels it
/// takes at the screen's 96 dots per inch, where the figure is laid out.
QFont FigureFont(const QPainter& painter);

/// Returns the metrics the figures are laid out with.
QFontMetricsF FigureMetrics();

/// Sets up `printer` for a figure: landscape, with margins, and the resolution figures are laid out at.
void PrepareFigurePrinter(QPrinter& printer);

} // namespace rlc
