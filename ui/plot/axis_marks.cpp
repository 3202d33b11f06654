/*
 * Carries axis numbers between Qt's types and the view library's plain ones, leaving their
 * placement to the library. DecorationMarks takes labels placed in pixels back to plot units;
 * LayOutAxisMarks passes such marks on with a QtTextMetrics, which measures text for the library
 * in a Qt font, and rebuilds the resulting boxes and ticks as Qt rectangles and lines.
 */
#include "plot/axis_marks.h"


namespace rlc {

AxisMarks DecorationMarks(const PlotDecoration& decoration, const PlotGeometry& whole)
{
    AxisMarks marks;
    for (const AxisLabel& label : decoration.labels) {
        const QPointF user = PixelToUser(label.at, whole);
        // A mark stands along one axis only, so a current keeps just the height of its label and a
        // time just the abscissa.
        if (label.vertical)
            marks.currents.push_back({user.y(), label.text});
        else
            marks.times.push_back({user.x(), label.text});
    }
    return marks;
}

double QtTextMetrics::Advance(const std::string& text) const
{
    return m_metrics.horizontalAdvance(QString::fromStdString(text));
}

FigureBox QtTextMetrics::Wrapped(const FigureBox& room, const std::string& text) const
{
    // The alignment and wrap flags match those the figure's legend is painted with, so lines
    // measured here break as the painted ones do; changing one side alone would make the box
    // disagree with the text.
    const QRectF box = m_metrics.boundingRect(QRectF(room.left, room.top, room.width, room.height),
                                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                              QString::fromStdString(text));
    return {box.left(), box.top(), box.width(), box.height()};
}

AxisMarksLayout LayOutAxisMarks(const QRect& plot, const PlotGeometry& geometry, const AxisMarks& marks,
                                const QFontMetricsF& metrics, int frame, bool timeTicks, bool currentTicks)
{
    const auto viewMarks = [](const std::vector<AxisMark>& from) {
        std::vector<FigureMark> out;
        for (const AxisMark& mark : from)
            out.push_back({mark.units, mark.text.toStdString()});
        return out;
    };
    const AxisMarkBoxes laid = rlc::LayOutAxisMarks(plot.left(), plot.top(), plot.width(), plot.height(),
                                                    geometry.size.width(), geometry.size.height(), geometry.view,
                                                    viewMarks(marks.times), viewMarks(marks.currents),
                                                    QtTextMetrics(metrics), frame, timeTicks, currentTicks);
    AxisMarksLayout layout;
    for (const FigureLabel& mark : laid.marks)
        layout.marks.emplace_back(QRectF(mark.box.left, mark.box.top, mark.box.width, mark.box.height),
                                  QString::fromStdString(mark.text));
    for (const auto& [from, to] : laid.outerTicks)
        layout.outerTicks.emplace_back(from.x, from.y, to.x, to.y);
    return layout;
}

} // namespace rlc
