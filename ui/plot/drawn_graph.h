#pragma once

// The model of what the plot area shows: the graph's description, the slots drawn and their peaks, and its read-out.

#include "core/circuit_parameters.h"
#include "simulation/period_log.h"
#include "simulation/period_stepper.h"
#include "plot/plot_scale.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace rlc {

/// The two graphs: the settled period in every slot, or each period from rest scaled by its own peak.
enum class GraphKind { SteadyState, Transient };

/// What a graph command tells the drawing once it has read the fields: its caption, what it read, dt and its kind.
struct GraphDescription {
    QString caption;
    CircuitParameters parameters;
    double dt = 0.0; // s, the samples' spacing: the time axis of the samples, as f and NP are the plot's
    GraphKind kind = GraphKind::SteadyState;

    /// Returns what plot units stand for: NP periods of N samples at f, as the graph read them.
    PlotScale scale() const;
};

/// Returns, for a transient graph whose sample step lets the run grow without bound, the sentence that says so and
/// gives the least stable N; an empty text for any other graph.
QString UnstableStepNote(const GraphDescription& graph);

/// What the drawing shows last: the graph that drew a slot last, the peak of each of its slots, and what its samples
/// are had from again for "Esporta campioni...".
struct DrawnGraph {
    GraphDescription description;
    std::vector<double> slotPeaks; // one per slot drawn, or a single one that every slot shares
    bool keepsSamples = false;     // whether the two below are kept, so that the samples can be exported
    PeriodLog periods;             // a transient graph's: the state each slot drawn starts from, to run it again
    SampleBuffers period;          // a steady state's: the period drawn in every slot

    /// Returns the peak the slot under the abscissa x was drawn with, or nothing where no slot is drawn.
    std::optional<double> PeakAt(double x) const;

    /// Returns the peak every slot of a transient graph is drawn with on one common scale: the largest; nothing where
    /// no slot is drawn.
    std::optional<double> CommonPeak() const;

    /// Returns the read-out for the point (x, y) in plot units, or an empty text where it is out of range; with
    /// `commonScale`, heights convert with CommonPeak() rather than the slot's own peak.
    QString ReadoutText(float x, float y, bool commonScale = false) const;

    /// Keeps what the next slot drew from the buffers with `peak`; a steady state keeps its one period for every slot;
    /// a transient period that copies the earlier period `original` is kept as a copy of it.
    void KeepSlot(const SampleBuffers& buffers, double peak, std::int32_t original = 0);

    /// Returns the bytes a graph of `description` holds once every slot is drawn, its samples kept or not.
    static std::uint64_t BytesFor(const GraphDescription& description, bool keepsSamples);
};

} // namespace rlc
