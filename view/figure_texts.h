#pragma once

// The words that go with a drawn graph: its figure's legend, its parameters line, the note on an unstable step and
// the plot's description for screen readers, for the windows and the page alike.

#include "core/circuit_parameters.h"
#include "view/plot_mapping.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rlc {

/// What the texts of a graph are made from: its caption, what it read, dt, its kind and the peak of each slot drawn.
struct GraphTexts {
    std::string caption;
    CircuitParameters parameters;
    double dt = 0.0;
    bool transient = false;
    std::span<const double> slotPeaks; // one per slot drawn, or one that every slot of a steady state shares
};

/// The graphs' two captions, as the plot window writes them under the drawing.
inline constexpr const char* kSteadyStateCaption = "Forme d'onda a regime";
inline constexpr const char* kTransientCaption = "Forme d'onda con transitorio iniziale";

/// Returns "E = 10 V;  R = 25 ohm; ... NP = 10 periodi visualizzati" for the parameters `p`.
std::string ParametersText(const CircuitParameters& p);

/// Returns, for a transient graph whose sample step lets the run grow without bound, the sentence that says so and
/// gives the least stable N; an empty text for any other graph.
std::string UnstableStepNote(const CircuitParameters& p, double dt, bool transient);

/// Returns the figure's legend, a line each: the caption, the parameters, the time axis, the current axis and, for
/// a transient graph, the peaks and the unstable step's note; with `exactShown` the dashed exact line's; with
/// `commonPeak`, a transient graph drawn on that one scale. A graph with no slot drawn has a line that says so.
/// The steps between the numbers of a figure's axes where they are numbered at round steps: 0 where not numbered.
struct AxisSteps {
    double seconds = 0.0;
    double amperes = 0.0;
};

/// Returns the figure's legend, as above; with `steps`, it tells those steps instead of the whole view's ticks and
/// writes its values with an SI prefix, as the numbers are written: "261 mA", "62.89 ms".
std::vector<std::string> FigureLegend(const GraphTexts& graph, bool exactShown,
                                      std::optional<double> commonPeak = std::nullopt,
                                      std::optional<AxisSteps> steps = std::nullopt);

/// The sentence the plot's description adds while the exact solution is shown.
inline constexpr const char* kExactDescriptionNote = "Il tratteggio blu è la soluzione esatta del circuito, sulla stessa scala. ";

/// Returns what the plot area shows, in words, for assistive technology: a blank area for an empty caption; `notes`
/// go before the keys' sentence.
std::string PlotDescription(const std::string& caption, std::int32_t NP, const std::string& notes = {});

} // namespace rlc
