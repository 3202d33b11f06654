#include "plot/exact_overlay.h"

#include "core/fault.h"
#include "core/memory_guard.h"
#include "plot/trace.h"

#include <algorithm>
#include <cstddef>

namespace rlc {

void SampleExactCurrent(const ExactSolution& exact, const GraphDescription& graph, std::int32_t k,
                        std::span<double> iserie)
{
    const double dt = graph.dt;
    if (graph.kind == GraphKind::SteadyState) {
        exact.StepSteadyStateCurrent(dt, iserie);
        return;
    }
    // Past N·dt a transient slot's samples belong to the next period, which starts again at E.
    const auto N = static_cast<std::size_t>(std::max(graph.parameters.N, 0));
    const std::size_t within = std::min(iserie.size(), N + 1);
    exact.StepTransientCurrent(k, dt, iserie.first(within));
    for (std::size_t m = within; m < iserie.size(); ++m)
        iserie[m] = exact.TransientAt(std::int64_t{k} + 1, static_cast<double>(m - N) * dt).iserie;
}

std::vector<QPolygonF> ExactPolylines(const DrawnGraph& drawn, const PlotGeometry& geometry, std::int32_t fromSlot)
{
    std::vector<QPolygonF> polylines;
    const GraphDescription& graph = drawn.description;
    const std::int32_t N = graph.parameters.N;
    if (drawn.slotPeaks.empty() || N < 1)
        return polylines;
    try {
        const ExactSolution exact(graph.parameters);
        const auto count = static_cast<std::size_t>(N) + 2;
        CheckMemory(count * sizeof(double), "per la soluzione esatta");
        std::vector<double> iserie(count);
        if (graph.kind == GraphKind::SteadyState) {
            SampleExactCurrent(exact, graph, 1, iserie);
            return SteadyStatePolylines(iserie, graph.scale(), drawn.slotPeaks.front(), geometry);
        }
        const auto drawnSlots = static_cast<std::int32_t>(drawn.slotPeaks.size());
        for (std::int32_t k = std::max(fromSlot, 1); k <= drawnSlots; ++k) {
            try {
                SampleExactCurrent(exact, graph, k, iserie);
                polylines.push_back(
                    SlotPolyline(iserie, graph.scale(), k, drawn.slotPeaks[static_cast<std::size_t>(k - 1)], geometry));
            } catch (const Fault&) {
                // A period whose exact current overflows, or whose scaled height cannot be drawn, is left out.
            }
        }
    } catch (const Fault&) {
        // No exact solution for this circuit (no steady state, f not positive), or no memory for it: nothing to show.
    }
    return polylines;
}

} // namespace rlc
