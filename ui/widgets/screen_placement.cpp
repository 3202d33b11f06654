#include "widgets/screen_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace rlc {

namespace {

// Moves its window inside the screen once the window system has placed and framed it.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget& window) : QObject(&window), m_window(&window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { Place(); });
        return false;
    }

private:
    void Place()
    {
        if (m_window)
            MoveInsideScreen(*m_window);
    }

    QPointer<QWidget> m_window;
};

} // namespace

void MoveInsideScreen(QWidget& window)
{
    // A window shown inside another (a panel docked in it) is placed by that window's layout.
    if (!window.isWindow() || !window.isVisible() || window.isMaximized() || window.isFullScreen())
        return;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (free.contains(frame))
        return;
    const int x = std::max(free.left(), std::min(frame.left(), free.right() + 1 - frame.width()));
    const int y = std::max(free.top(), std::min(frame.top(), free.bottom() + 1 - frame.height()));
    window.move(x, y); // a top-level window's position is its frame's
}

void KeepInsideScreen(QWidget& window) { new ScreenKeeper(window); }

} // namespace rlc
