#pragma once

// The numbers of a plot area's axes written outside it, in the room round it, while its view numbers its axes.

#include "plot/axis_marks.h"

#include <QMargins>
#include <QWidget>

class QFont;

namespace rlc {

class PlotArea;

/// The numbers of `area`'s axes and their round steps' ticks, written round the area in the window's font while its
/// view numbers its axes: a transparent widget over the whole of the area's parent, behind every other child of it, so
/// that it paints only where nothing else does, and the area paints none of these numbers over its drawing.
class AxisNumbers : public QWidget {
    Q_OBJECT
public:
    /// Makes the numbers of `area` over the area's parent, hidden until its view numbers its axes.
    explicit AxisNumbers(const PlotArea& area);

    /// Returns the room the numbers in `font` take round a plot area's outer rectangle, border included: on the left,
    /// the widest number a current takes with the ticks before it; underneath, a line of times under the ticks.
    static QMargins Room(const QFont& font);

    /// Returns where the numbers stand, in the parent's coordinates: each box with its text, and the ticks outside.
    AxisMarksLayout Layout() const;

    /// Shows the numbers of the area's view while it numbers its axes, over the whole parent, or hides them.
    void Follow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PlotArea& m_area;
};

} // namespace rlc
