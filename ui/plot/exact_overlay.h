#pragma once

// The circuit's exact current drawn over a graph, on the same scale as its red trace.

#include "plot/drawn_graph.h"
#include "simulation/exact_solution.h"
#include "plot/plot_scale.h"

#include <QPolygonF>

#include <cstdint>
#include <span>
#include <vector>

namespace rlc {

/// Writes the circuit's exact current m·dt after the start of the graph's period k into element m of `iserie`: the
/// steady state for a steady-state graph, the run from rest for a transient one, stepped within 1e-12 of the closed
/// form's peak. Sample j of a slot is drawn at element j's time; a CSV row at t = (j − 1)·dt stands at element j − 1's.
void SampleExactCurrent(const ExactSolution& exact, const GraphDescription& graph, std::int32_t k,
                        std::span<double> iserie);

/// Returns the exact current over slots `fromSlot` to the last one `drawn` holds, in pixels, each slot on the scale of
/// its red trace and reduced per pixel column as the trace is; a slot whose exact current cannot be had gives nothing.
std::vector<QPolygonF> ExactPolylines(const DrawnGraph& drawn, const PlotGeometry& geometry, std::int32_t fromSlot = 1);

} // namespace rlc
