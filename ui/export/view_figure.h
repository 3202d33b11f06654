#pragma once

// What the plot window's view (traces, cursors, zoom, scale) adds to the figure of its drawing.

#include "plot/figure.h"

namespace rlc {

class PlotArea;
struct DrawnGraph;
struct ScopeDrawing;

/// Returns what the figure of `area`, which shows `drawn`, adds to the drawing for the view the area shows: its
/// traces, cursors, zoom and scale painted as the area paints them, the legend's lines for them and, zoomed, the
/// zoomed axes' numbers; nothing for the retained drawing alone. `area` outlives what it returns.
FigureExtras ViewFigureExtras(const PlotArea& area, const DrawnGraph& drawn);

/// Returns what the figure of `area` shows while `scope`, built over the area's plot, is what the window shows over it:
/// the scope view painted in place of the drawing, the time and the current numbered at its divisions, and a legend
/// of its scales in place of the drawing's. `scope` outlives what it returns.
FigureExtras ScopeFigureExtras(const PlotArea& area, const ScopeDrawing& scope);

} // namespace rlc
