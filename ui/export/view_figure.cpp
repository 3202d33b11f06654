/*
 * Gathers what a saved, copied or printed figure needs beyond the plain drawing, for the decorated
 * or zoomed view and for the scope screen. Both public functions start from empty extras and
 * return them untouched when there is nothing to add; otherwise they fill in a paint callback,
 * axis marks with their steps, and legend lines. The callbacks keep references to the area or the
 * scope drawing, so those objects must live until the figure has been painted.
 */
#include "export/view_figure.h"

#include "plot/axis_marks.h"
#include "plot/drawn_graph.h"
#include "plot/plot_area.h"
#include "plot/plot_scale.h"
#include "plot/plot_view.h"
#include "plot/scope_view.h"
#include "view/cursors.h"
#include "widgets/si_text.h"
#include "plot/view_drawing.h"
#include "view/plot_tools.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

namespace rlc {

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::Figure)
};

// The figure's legend for the trace lines of the window's legend, each with the colour it is drawn in.
void AddTraceLines(QStringList& lines, const PlotDecoration& decoration, const PlotView& view)
{
    // One index walks the window's legend while the loop walks the quantities, so both must keep
    // the same order. With iserie and vL shown, vC is skipped without moving n, and vL takes the
    // second coloured line.
    std::size_t n = 0;
    for (const SampleColumn c : {SampleColumn::iserie, SampleColumn::vC, SampleColumn::vL, SampleColumn::e}) {
        if (c != SampleColumn::iserie && !view.Shows(c))
            continue;
        // The window's legend lists the shown quantities in this order, after a line of text alone.
        while (n < decoration.legend.size() && !decoration.legend[n].colour)
            ++n;
        // A legend with fewer coloured lines than shown quantities ends the list here, before the
        // index could run past its end.
        if (n == decoration.legend.size())
            return;
        lines << QString::fromStdString(TraceFigureLine(decoration.legend[n++].text.toStdString(), c));
    }
}

void AddCursorLines(QStringList& lines, const PlotDecoration& decoration)
{
    for (qsizetype k = 0; k < decoration.panel.size(); ++k)
        lines << QString::fromStdString(CursorFigureLine(decoration.panel[k].toStdString(), k < decoration.panelCursorLines));
}

void AddZoomLine(QStringList& lines, const DrawnGraph& drawn, const ViewWindow& w)
{
    lines << QString::fromStdString(ZoomFigureLine(drawn.description.scale(), w));
}

// The numbers the zoomed view writes beside its ticks, where the figure's whole-view layout puts them.
void AddMarks(FigureExtras& extras, const PlotDecoration& decoration, const PlotGeometry& whole)
{
    AxisMarks marks = DecorationMarks(decoration, whole);
    extras.timeMarks = std::move(marks.times);
    extras.currentMarks = std::move(marks.currents);
    extras.timeStep = decoration.timeStep;
    extras.currentStep = decoration.currentStep;
}

} // namespace

FigureExtras ScopeFigureExtras(const PlotArea& area, const ScopeDrawing& drawing)
{
    FigureExtras extras;
    // Without traces the extras stay empty, so the figure remains that of the drawing.
    if (drawing.traces.empty())
        return extras;
    extras.paintOver = [&drawing](QPainter& painter, const QRectF& plot) {
        PaintScope(painter, drawing, plot.size(), FigureFont(painter));
    };
    extras.replacesDrawing = true;
    const PlotGeometry geometry = area.plotGeometry();
    // The loop includes the last division, so both edges are numbered. With 10 divisions, d = 5
    // would stand at half of kFullScale and read five times secondsPerDivision.
    for (int d = 0; d <= kScopeHorizontalDivisions; ++d)
        extras.timeMarks.push_back({kFullScale * d / kScopeHorizontalDivisions,
                                    SiText(d * drawing.secondsPerDivision, QStringLiteral("s"), kOverlayDigits)});
    // Rows count downwards from the top edge in pixels and are converted to the drawing's units,
    // while the values fall. With 8 divisions, d = 0 would read +4 divisions, d = 4 zero and d = 8
    // would read -4.
    for (int d = 0; d <= kScopeVerticalDivisions; ++d) {
        const double y = geometry.size.height() * d / kScopeVerticalDivisions;
        extras.currentMarks.push_back({PixelToUser(QPointF(0.0, y), geometry).y(),
                                       SiText((kScopeVerticalDivisions / 2 - d) * drawing.ampsPerDivision,
                                              QStringLiteral("A"), kOverlayDigits)});
    }
    extras.timeStep = drawing.secondsPerDivision;
    extras.currentStep = drawing.ampsPerDivision;
    QStringList traces;
    for (const SampleColumn c : {SampleColumn::e, SampleColumn::vC, SampleColumn::vL, SampleColumn::iserie})
        traces << Tr::tr("%1 (linea %2)").arg(QString::fromStdString(QuantityName(c)), TraceColourName(c));
    extras.legendInPlace
        << Tr::tr("Vista oscilloscopio: %1, su una griglia di divisioni; lo zero di ogni grandezza è la linea centrale.")
               .arg(traces.join(QStringLiteral(", ")))
        << Tr::tr("Per divisione: %1.").arg(drawing.labels.join(QStringLiteral("; ")))
        << Tr::tr("I numeri degli assi: il tempo e, a sinistra, iserie; dentro lo schermo, le tensioni a sinistra e "
                  "la corrente a destra.");
    return extras;
}

FigureExtras ViewFigureExtras(const PlotArea& area, const DrawnGraph& drawn)
{
    FigureExtras extras;
    const PlotView& view = area.view();
    const PlotDecoration& decoration = area.decoration();
    // Nothing drawn yet, or a view equal to a default one, leaves the figure as the plain drawing.
    if (drawn.slotPeaks.empty() || view == PlotView{})
        return extras;
    const bool transient = drawn.description.kind == GraphKind::Transient;
    // Only a transient graph scales each period on its own peak, so only there does a common scale
    // change what the legend must say.
    if (transient && view.commonScale)
        extras.commonPeak = drawn.CommonPeak();
    // An empty decoration sets no callback and keeps the drawing, yet the legend lines and marks
    // below are still added.
    if (!decoration.empty()) {
        // The figure numbers its axes beside the drawing: the view's own numbers would say it twice.
        // Into an image, the pixels the window shows, line for line; into vectors, the same lines as vectors.
        extras.paintOver = [&area](QPainter& painter, const QRectF&) {
            if (painter.device() && painter.device()->devType() == QInternal::Image)
                painter.drawImage(QPointF(0, 0), area.ShownImage(false));
            else
                area.PaintView(painter, false);
        };
        extras.replacesDrawing = decoration.replacesImage;
    }
    AddTraceLines(extras.legendLines, decoration, view);
    AddCursorLines(extras.legendLines, decoration);
    if (!view.window.whole())
        AddZoomLine(extras.legendLines, drawn, view.window);
    // A zoom alone is enough to number the axes, even where the view itself does not ask for
    // numbers.
    if (view.numberedAxes || !view.window.whole())
        AddMarks(extras, decoration, area.plotGeometry());
    return extras;
}

} // namespace rlc
