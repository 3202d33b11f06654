#pragma once

// The client area of a window drawn at a fixed design size, which scrolls where the screen is smaller.

#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <QSize>

class QHBoxLayout;
class QScreen;

namespace rlc {

/// The client area of a window drawn at a fixed design size: a scroll area without a frame over the whole window,
/// holding the controls' parent at that size, so that a window smaller than its design scrolls its controls instead
/// of cutting them off, and one of that size or larger looks as if the controls stood on the window itself.
class ScrollingClient : public QScrollArea {
    Q_OBJECT
public:
    /// Fills `window` with the scroll area and gives it a content widget of `designSize`, which never resizes.
    ScrollingClient(QSize designSize, QWidget& window);

    /// Returns the widget the controls are children of, at their design positions.
    QWidget* content() const { return widget(); }

    /// Resizes the window to its design size, or to as much of it as fits, frame included, on its screen; a menu bar
    /// above the area and any bar below it add their heights.
    void FitWindowToScreen();

    /// Makes the design `by` larger (smaller where negative) and the window with it, as far as its screen's free area
    /// holds it; a maximized or full-screen window is left as it is. The growth given back gives the window back its
    /// size without it.
    void GrowDesign(QSize by);

    /// Puts `panel` beside the area, on the right, and grows the window by the panel's width (and by what it is
    /// taller), as far as the screen's free area holds it; null takes the panel away (the caller gives it another
    /// parent) and gives the window back the size it had before. The area itself keeps its size where the screen
    /// has room.
    void SetSidePanel(QWidget* panel);

    /// Returns the panel beside the area, or null.
    QWidget* sidePanel() const { return m_panel; }

private:
    // The window's size that FitWindowToScreen gives.
    QSize FittedWindowSize() const;

    void RestoreSize();

    QSize m_designGrowth;          // what GrowDesign added to the design
    QSize m_windowGrowth;          // and to the window, no more than its screen held
    QHBoxLayout* m_row = nullptr;  // the area and the panel beside it
    QPointer<QWidget> m_panel;
    QSize m_sizeAlone;             // the window's size before a panel came beside the area
    bool m_beside = false;         // a panel stands (or stood, until it was deleted) beside the area
};

/// Returns the client size of a window designed at `design` whose frame, of margins `frame`, fits in `available`,
/// with room for a scroll bar `scrollBar` wide along a side that needs one.
QSize FittingClientSize(QSize design, const QRect& available, const QMargins& frame, int scrollBar);

} // namespace rlc
