#include "widgets/scrolling_client.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace rlc {

namespace {

// A window manager's title bar and borders, for a window not yet shown, whose real frame nobody knows yet.
constexpr QMargins kUnknownFrame(8, 40, 8, 8);
constexpr int kSmallestSide = 120; // a window never opens smaller than this, however small the screen

} // namespace

QSize FittingClientSize(QSize design, const QRect& available, const QMargins& frame, int scrollBar)
{
    const int widest = std::max(kSmallestSide, available.width() - frame.left() - frame.right());
    const int tallest = std::max(kSmallestSide, available.height() - frame.top() - frame.bottom());
    // A side cut short brings a scroll bar along the other, which then takes the bar's room too where there is any.
    const int height = std::min(design.height(), tallest);
    const int width = std::min(height < design.height() ? design.width() + scrollBar : design.width(), widest);
    return {width, std::min(width < design.width() ? design.height() + scrollBar : height, tallest)};
}

ScrollingClient::ScrollingClient(QSize designSize, QWidget& window)
    : QScrollArea(&window)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus); // the Tab key visits the controls only, as on a window without it
    setWidgetResizable(false);
    auto* content = new QWidget;
    content->setFixedSize(designSize);
    setWidget(content);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(this);
}

QSize ScrollingClient::FittedWindowSize() const
{
    const QWidget& window = *this->window();
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QSize design = widget()->size();
    if (!screen)
        return design;
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle && handle->isVisible() ? handle->frameMargins() : kUnknownFrame;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The menu bar above and any bar below take their own height; the area between them keeps the design.
    int bars = 0;
    if (const QLayout* layout = window.layout()) {
        if (const QWidget* menu = layout->menuBar())
            bars += menu->sizeHint().height();
        for (int k = 0; k < layout->count(); ++k)
            if (const QWidget* other = layout->itemAt(k)->widget(); other && other != this && other->isVisibleTo(&window))
                bars += other->sizeHint().height();
    }
    const QRect available = screen->availableGeometry().adjusted(0, 0, 0, -bars);
    return FittingClientSize(design, available, frame, scrollBar) + QSize(0, bars);
}

void ScrollingClient::FitWindowToScreen() { window()->resize(FittedWindowSize()); }

void ScrollingClient::GrowDesign(QSize by)
{
    QWidget& window = *this->window();
    widget()->setFixedSize(widget()->size() + by);
    m_designGrowth += by;
    if (window.isMaximized() || window.isFullScreen())
        return;
    // The window as it would be without any growth, as it was opened or as the user sized it, grows by as much of the
    // design's growth as its screen holds; given back, it is that size again.
    const QSize base = window.size() - m_windowGrowth;
    QSize size = base + m_designGrowth;
    if (const QScreen* screen = window.screen()) {
        const QWindow* handle = window.windowHandle();
        const QMargins frame = handle && handle->isVisible() ? handle->frameMargins() : kUnknownFrame;
        size = size.boundedTo(screen->availableGeometry().size().shrunkBy(frame).expandedTo(base));
    }
    m_windowGrowth = size - base;
    window.resize(size);
}

} // namespace rlc
