#pragma once

#include "circuit_parameters.h"

#include <QImage>
#include <QRect>
#include <QStringList>

class QIODevice;
class QPrinter;

namespace rlc {

class PlotArea;
struct DrawnGraph;

/// Returns the seven parameters as a figure's legend lists them: "E = 10 V;  R = 25 ohm; ...".
QString ParametersLine(const CircuitParameters& parameters);

/// Returns the lines written under the drawing: the caption, the seven parameters, the time the width spans and the
/// current that 40 units stand for.
QStringList FigureLegend(const DrawnGraph& graph);

/// Returns where the retained drawing lies in a figure of `area`, in the figure's logical pixels.
QRect FigurePlotRect(const PlotArea& area);

/// Returns the figure: the retained drawing pixel for pixel, at its device pixel ratio, and the legend under it.
QImage FigureImage(const PlotArea& area, const DrawnGraph& graph);

/// Writes the figure as SVG, the drawing's lines as vectors; false, with `reason` set, where it could not.
bool WriteFigureSvg(const PlotArea& area, const DrawnGraph& graph, QIODevice& device, QString& reason);

/// Prints the figure on one page, as large as the page's printable area allows.
void PrintFigure(const PlotArea& area, const DrawnGraph& graph, QPrinter& printer);

} // namespace rlc
