#pragma once

#include "circuit_parameters.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <cstdint>

class QIODevice;
class QPrinter;

namespace rlc {

class PlotArea;
struct DrawnGraph;

/// Returns the seven parameters as a figure's legend lists them: "E = 10 V;  R = 25 ohm; ...".
QString ParametersLine(const CircuitParameters& parameters);

/// Returns the lines written under the drawing: the caption, the seven parameters, the time the width spans, the
/// current that 40 units stand for, whether the stepping is unstable and, with `exactShown`, what the dashed line is.
QStringList FigureLegend(const DrawnGraph& graph, bool exactShown = false);

/// Returns where the retained drawing lies in a figure of `area`, in the figure's logical pixels.
QRect FigurePlotRect(const PlotArea& area);

/// Returns the figure: the retained drawing pixel for pixel, at its device pixel ratio, any overlay over it and the
/// legend under it.
QImage FigureImage(const PlotArea& area, const DrawnGraph& graph);

/// Writes the figure as SVG, the drawing's lines as vectors; false, with `reason` set, where it could not.
bool WriteFigureSvg(const PlotArea& area, const DrawnGraph& graph, QIODevice& device, QString& reason);

/// Returns at most the bytes a figure file of `area` takes while it is made, as SVG or PNG, for a drawing of `points`
/// points in `strokes` polylines.
std::uint64_t FigureBytes(const PlotArea& area, bool svg, std::int64_t points, std::int64_t strokes);

/// Prints the figure on one page, as large as the page's printable area allows.
void PrintFigure(const PlotArea& area, const DrawnGraph& graph, QPrinter& printer);

} // namespace rlc
