#pragma once

// What the plot window's view (traces, cursors, zoom, scale) adds to the figure of its drawing.

#include "plot/figure.h"

namespace rlc {

class PlotArea;
struct DrawnGraph;

/// Returns what the figure of `area`, which shows `drawn`, adds to the drawing for the view the area shows: its
/// traces, cursors, zoom and scale painted as the area paints them, the legend's lines for them and, zoomed, the
/// zoomed axes' numbers; nothing for the retained drawing alone. `area` outlives what it returns.
FigureExtras ViewFigureExtras(const PlotArea& area, const DrawnGraph& drawn);

} // namespace rlc
