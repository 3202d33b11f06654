#pragma once

// What the binding's files share: the samples of the graph drawn last in this engine, and the plot's geometry and
// polylines as the page passes and takes them.

#include "core/circuit_parameters.h"
#include "core/sample_buffers.h"
#include "simulation/period_log.h"
#include "view/cursors.h"
#include "view/trace_reduction.h"

#include <emscripten/val.h>

#include <optional>

namespace rlc_web {

/// What the graph drawn last keeps for its CSV and its tools: a steady state's period, or a transient run's log.
struct DrawnSamples {
    bool transient = false;
    rlc::CircuitParameters parameters;
    double dt = 0.0;
    rlc::SampleBuffers buffers;
    rlc::PeriodLog log;
    double peak = 0.0; // a steady state's, which every slot shares
};

/// Returns the graph this engine drew last.
DrawnSamples& Drawn();

/// Returns the area { width, height } and, where it has one, the window of plot units it spans,
/// { left, right, bottom, top }.
rlc::TraceGeometry GeometryOf(const emscripten::val& geometry);

/// Returns a polyline as x0, y0, x1, y1, ... in pixels.
emscripten::val FlatPoints(const rlc::Polyline& points);

/// Returns what a cursor reads from the sample the page keeps for it, { seconds, values }; none for null.
std::optional<rlc::CursorReading> ReadingOf(const emscripten::val& sample);

} // namespace rlc_web
