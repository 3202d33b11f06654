#include "plot/axis_marks.h"

#include <algorithm>

namespace rlc {

AxisMarks DecorationMarks(const PlotDecoration& decoration, const PlotGeometry& whole)
{
    AxisMarks marks;
    for (const AxisLabel& label : decoration.labels) {
        const QPointF user = PixelToUser(label.at, whole);
        if (label.vertical)
            marks.currents.push_back({user.y(), label.text});
        else
            marks.times.push_back({user.x(), label.text});
    }
    return marks;
}

AxisMarksLayout LayOutAxisMarks(const QRect& plot, const PlotGeometry& geometry, const AxisMarks& marks,
                                const QFontMetricsF& metrics, int frame, bool timeTicks, bool currentTicks)
{
    AxisMarksLayout layout;
    const qreal markHeight = metrics.height();
    // The frame's last row under the drawing and its last column left of it.
    const qreal under = plot.bottom() + frame;
    const qreal left = plot.left() - frame;
    const qreal timeTop = under + kMarkGap;
    for (const AxisMark& mark : marks.times) {
        const qreal x = plot.left() + UserToPixel(QPointF(mark.units, 0.0), geometry).x();
        if (timeTicks)
            layout.outerTicks.emplace_back(x + 0.5, under + 0.5, x + 0.5, under + 0.5 + kOuterTick);
        const qreal width = metrics.horizontalAdvance(mark.text);
        const qreal from = std::clamp(x - width / 2, qreal(plot.left()), plot.right() + 1 - width);
        layout.marks.emplace_back(QRectF(from, timeTop, width, markHeight), mark.text);
    }
    for (const AxisMark& mark : marks.currents) {
        const qreal y = plot.top() + UserToPixel(QPointF(0.0, mark.units), geometry).y();
        if (currentTicks)
            layout.outerTicks.emplace_back(left + 0.5, y + 0.5, left + 0.5 - kOuterTick, y + 0.5);
        const qreal width = metrics.horizontalAdvance(mark.text);
        layout.marks.emplace_back(QRectF(left + 1 - kMarkGap - width, y - markHeight / 2, width, markHeight),
                                  mark.text);
    }
    return layout;
}

} // namespace rlc
