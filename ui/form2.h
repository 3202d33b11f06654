#pragma once

#include "circuit_parameters.h"
#include "period_stepper.h"
#include "plot_scale.h"
#include "sample_record.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QLabel;

namespace rlc {

class PlotArea;

/// What the drawing shows last: the scale of the most recent graph that drew a slot, and the peak of each slot.
struct DrawnGraph {
    PlotScale scale;
    std::vector<double> slotPeaks; // one per slot drawn, or a single one that every slot shares
    QString caption;
    CircuitParameters parameters; // as the graph read them, for the figure's legend
    double dt = 0.0;
    bool transient = false;
    SampleRecord samples; // what "Esporta campioni..." writes

    /// Returns the peak the slot under the abscissa x was drawn with, or nothing where no slot is drawn.
    std::optional<double> PeakAt(double x) const;
};

/// Returns the read-out for the point (x, y) in plot units of what `drawn` shows, or an empty text out of range.
QString ReadoutText(const DrawnGraph& drawn, float x, float y);

/// The plot window: the current against time, its caption and the exit button.
class Form2 : public QWidget {
    Q_OBJECT
public:
    /// Returns the open plot window, loading and showing a fresh one if there is none.
    static Form2* Load();

    /// Returns the open plot window, or null.
    static Form2* Instance();

    /// Draws the scale's ticks and the red zero axis over what is there; `caption` takes over with the first slot drawn.
    void DrawPlotFrame(const QString& caption);

    /// Shows the caption of the last frame drawn, as a graph that finished without drawing any slot does.
    void ShowFrameCaption();

    /// Tells the parameters and dt of the graph whose slots come next: its scale, its figure and its samples.
    void DescribeGraph(const CircuitParameters& parameters, double dt);

    /// Draws period slot k from the buffers, scaled so that `peak` reaches 40 units from the axis.
    void DrawPeriodTrace(std::int32_t k, const SampleBuffers& buffers, double peak);

    /// Draws the period in the buffers in every slot, all scaled by `peak`.
    void DrawSteadyState(const SampleBuffers& buffers, double peak);

    /// Returns the read-out for the pointer at (x, y) in plot units, or an empty text where it is out of range.
    QString HoverReadout(float x, float y) const;

    /// Shows the read-out for the pointer or the keyboard cursor as the plot area's tooltip and accessible value.
    void UpdateHoverReadout(float x, float y, QPoint globalPosition);

    /// Closes and discards the window and its drawing.
    void ClosePlotWindow();

    /// Returns the plot area.
    PlotArea* plotArea() const { return m_picture1; }

    /// Returns what the drawing shows last.
    const DrawnGraph& drawn() const { return m_drawn; }

private:
    Form2();

    // The first slot of a graph replaces the caption and the scale the read-out converts with.
    void StartSlots();

    // The scale of the graph DescribeGraph told of: NP periods of N samples at f.
    PlotScale NextScale() const;

    // Keeps the samples of a slot's period for export: each period of a transient graph, the one of a steady state.
    void KeepSamples(std::int32_t k, const SampleBuffers& buffers, bool transient);

    PlotArea* m_picture1 = nullptr;
    QLabel* m_label1 = nullptr;
    QString m_nextCaption;
    bool m_captionPending = false;
    bool m_slotsPending = false;
    CircuitParameters m_nextParameters;
    double m_nextDt = 0.0;
    DrawnGraph m_drawn;
};

} // namespace rlc
