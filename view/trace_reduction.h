#pragma once

// The traces' polylines in pixels, reduced per pixel column where samples outnumber columns: each column keeps its
// first, lowest, highest and last sample, so that a drawing of any N and NP has the pixels of all its samples.

#include "view/plot_mapping.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace rlc {

/// A polyline in pixels.
using Polyline = std::vector<PlotPoint>;

/// The plot area as the traces are reduced for it: its size inside the border in logical pixels, the device pixel
/// ratio whose columns the reduction keeps, and the window of plot units it spans.
struct TraceGeometry {
    double width = 0.0;
    double height = 0.0;
    double devicePixelRatio = 1.0;
    ViewWindow view{};
};

/// Returns the polyline of period slot k in pixels: samples 1 to N + 1 of `iserie` scaled so `peak` reaches 40 units.
/// Where the slot has more samples than pixel columns, each column keeps its first, lowest, highest and last point.
/// A height beyond single precision is an overflow Fault that names the period and the sample.
Polyline SlotPolyline(std::span<const double> iserie, const PlotScale& scale, std::int32_t k, double peak,
                      const TraceGeometry& geometry, bool reduce = true);

/// Returns the polylines of a steady-state graph, in pixels: the period in `iserie` drawn in each of the NP slots,
/// all scaled by `peak`. Where the slots hold more samples than pixel columns they come as one polyline across the
/// area in which each column keeps its first, lowest, highest and last point, so its length does not grow with NP.
std::vector<Polyline> SteadyStatePolylines(std::span<const double> iserie, const PlotScale& scale, double peak,
                                           const TraceGeometry& geometry);

/// Returns the part of slot k's polyline inside the geometry's view, with the sample either side, reduced per pixel
/// column as SlotPolyline reduces it; `values` may be any of the four buffers, scaled so `peak` reaches 40 units.
Polyline SlotViewPolyline(std::span<const double> values, const PlotScale& scale, std::int32_t k, double peak,
                          const TraceGeometry& geometry);

/// Returns the first and last slot (1 to NP) of which the view shows a part; the last is below the first for none.
std::pair<std::int32_t, std::int32_t> SlotsInView(const PlotScale& scale, const ViewWindow& view);

/// Returns SteadyStatePolylines of `values` for the samples inside the geometry's view, reduced alike.
std::vector<Polyline> SteadyStateViewPolylines(std::span<const double> values, const PlotScale& scale, double peak,
                                               const TraceGeometry& geometry);

/// The run a slot holding one period makes where it falls in one pixel column: its first, lowest, highest and last
/// sample (none twice) with their heights in pixels, the same in every slot that holds that period with that peak.
struct OneColumnRun {
    int count = 0; // 0 where the period has two samples or fewer, which are never reduced
    std::int64_t samples[4] = {};
    double heights[4] = {};
};

/// Returns the run SlotPolyline keeps of a one-column slot holding the period in `iserie`, scaled by `peak`.
OneColumnRun FindOneColumnRun(std::span<const double> iserie, const PlotScale& scale, double peak,
                              const TraceGeometry& geometry);

/// Returns at most how many points the SlotPolyline calls of all NP slots of a transient graph hold together.
std::int64_t TransientPointsBound(const PlotScale& scale, const TraceGeometry& geometry);

/// Returns at most how many points SteadyStatePolylines hold together.
std::int64_t SteadyStatePointsBound(const PlotScale& scale, const TraceGeometry& geometry);

} // namespace rlc
