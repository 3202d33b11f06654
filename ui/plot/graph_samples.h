#pragma once

// The samples behind a drawn graph, kept or run again, for the traces, the cursors and the read-out.

#include "plot/drawn_graph.h"
#include "core/sample_buffers.h"
#include "view/cursors.h" // QuantityValues

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rlc {


/// One sample of a drawn graph: where it is drawn and what the four buffers hold there.
struct GraphSample {
    std::int32_t k = 1;   // the slot, 1 to NP
    std::int64_t j = 1;   // the sample of the slot, 1 to N
    double x = 0.0;       // its abscissa in plot units
    double seconds = 0.0; // the time it stands for
    QuantityValues values{};
};

/// The samples of what the drawing shows last, had again where they are not kept: a steady state's one period, a
/// transient graph's periods run again from their start states. Peaks of each period are remembered once found.
class GraphSamples {
public:
    /// Reads the samples of `drawn`, which outlives this and may grow by slots; Reset() when it is another graph.
    explicit GraphSamples(const DrawnGraph& drawn);

    /// Forgets what was found of the graph before.
    void Reset();

    /// Returns whether the graph's samples can be had: kept, with a slot drawn.
    bool available() const;

    /// Calls `period` with each slot from `first` to `last` drawn and the buffers holding its samples.
    void ForEachPeriod(std::int32_t first, std::int32_t last,
                       const std::function<void(std::int32_t k, const SampleBuffers&)>& period);

    /// Returns the sample drawn nearest the abscissa x, or nothing where there is none.
    std::optional<GraphSample> NearestSample(double x);

    /// Returns the peak magnitude of each quantity over samples 1 to N of slot k; iserie's is the one it was drawn with.
    QuantityValues PeriodPeaks(std::int32_t k);

    /// Returns the largest of PeriodPeaks over every slot drawn.
    QuantityValues CommonPeaks();

    /// Returns the peaks of each quantity in `buffers`, iserie's replaced by `iseriePeak`.
    static QuantityValues PeaksOf(const SampleBuffers& buffers, std::int32_t N, double iseriePeak);

private:
    std::int32_t Slots() const;
    void Remember(std::int32_t k, const SampleBuffers& buffers);

    const DrawnGraph& m_drawn;
    std::vector<std::optional<QuantityValues>> m_peaks; // by slot, once found
    std::int32_t m_cachedSlot = 0;                      // the transient slot m_cached holds, 0 for none
    SampleBuffers m_cached;
};

} // namespace rlc
