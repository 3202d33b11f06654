#pragma once

// The graph commands' drawing into a plot area, and the model of what it shows once drawn.

#include "plot/drawn_graph.h"
#include "plot/trace.h"

#include <QObject>
#include <QString>

#include <QPolygonF>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rlc {

class PlotArea;

/// What a drawing holds besides its picture: the samples for "Esporta campioni...", or room for the figure file that
/// a run without a window saves.
enum class DrawingKeeps { Samples, PngFigure, SvgFigure }; // SvgFigure: any figure of vectors, SVG or PDF

/// Draws graphs into a plot area and keeps the model of what it shows. A graph command draws the frame at once,
/// begins its graph with a description once the fields are read, draws its slots and finishes; the caption and the
/// scale of the read-out take over with the first slot drawn, the caption alone with a finish that drew none.
class GraphDrawing : public QObject {
    Q_OBJECT
public:
    /// Draws into `area`, which outlives the drawing; with `samplesToo`, a figure's drawing keeps the samples as well,
    /// and counts a second drawing's lines, for a figure drawn again from them (DrawOnCommonScale).
    explicit GraphDrawing(PlotArea& area, QObject* parent = nullptr, DrawingKeeps keeps = DrawingKeeps::Samples,
                          bool samplesToo = false);

    /// Returns the bytes drawing a graph of `description` takes: the lines kept, the peaks and what `keeps` says.
    std::uint64_t BytesFor(const GraphDescription& description) const;

    /// Makes room for the lines and the peaks of a graph of `description`, once its memory is counted.
    void Reserve(const GraphDescription& description);

    /// Draws the scale's ticks and the red zero axis over what is there, before the graph's fields are read.
    void DrawFrame();

    /// Tells the graph whose slots come next.
    void Begin(GraphDescription description);

    /// Draws period slot k from the buffers, scaled so that `peak` reaches 40 units from the axis; a period that copies
    /// the earlier period `original` (its samples and peak) is kept as a copy of it.
    void DrawPeriodTrace(std::int32_t k, const SampleBuffers& buffers, double peak, std::int32_t original = 0);

    /// Draws the period in the buffers in every slot, all scaled by `peak`.
    void DrawSteadyState(const SampleBuffers& buffers, double peak);

    /// Puts on the area the slots drawn since the last batch: slots go to the area through one painter a batch.
    void Flush();

    /// Ends the graph begun: one that drew no slot shows its caption now.
    void Finish();

    /// Returns what the drawing shows last.
    const DrawnGraph& drawn() const { return m_drawn; }

    /// Returns the plot area drawn into.
    const PlotArea& area() const { return m_area; }

signals:
    /// Sent once a frame is drawn, as a graph command starts.
    void frameDrawn();

    /// Sent when a graph's caption takes over.
    void captionShown(const QString& caption);

    /// Sent when a graph's first slot makes it what the drawing shows.
    void graphShown(const DrawnGraph& drawn);

    /// Sent once a slot is drawn and kept in what the drawing shows; a steady state's slots count as one.
    void slotDrawn(const DrawnGraph& drawn);

private:
    void ShowCaption();
    void StartSlots();

    PlotArea& m_area;
    DrawingKeeps m_keeps;
    bool m_samplesToo = false;
    void AddToBatch(const QPointF* points, qsizetype count);

    std::vector<QPolygonF> m_batch; // slots drawn, not yet on the area: wide ones as they are, narrow ones joined
    ColumnReduction m_joined{1.0};  // the narrow slots drawn since the last wide one or batch, joined
    bool m_joining = false;         // whether m_joined holds slots
    std::size_t m_batchSlots = 0;   // slots in the batch
    std::unordered_map<std::int32_t, OneColumnPeriod> m_copied; // what the periods copies repeat draw in one column
    std::optional<GraphDescription> m_next; // the graph begun, until the next frame
    bool m_captionShown = false;
    bool m_slotsStarted = false;
    DrawnGraph m_drawn;
};

/// Draws every period of the transient graph `drawn`, which keeps its samples, into the blank area `into` on one scale,
/// the highest of their peaks, run again from the state each one started from; returns that peak, or nothing where
/// `drawn` has no period to draw again.
std::optional<double> DrawOnCommonScale(const DrawnGraph& drawn, PlotArea& into);

} // namespace rlc
