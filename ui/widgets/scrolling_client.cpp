#include "widgets/scrolling_client.h"

#include "widgets/screen_placement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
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
    // A row of its own, so that a panel can stand beside the area; without one it is the area alone, edge to edge.
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    layout->addLayout(m_row);
    m_row->addWidget(this);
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
    // A panel beside the area gives back, when it goes, the size the window has without it: grown as the window grew.
    if (m_beside)
        m_sizeAlone += size - base - m_windowGrowth;
    m_windowGrowth = size - base;
    window.resize(size);
    MoveInsideScreen(window);
}

void ScrollingClient::SetSidePanel(QWidget* panel)
{
    if (panel == m_panel)
        return;
    QWidget& window = *this->window();
    if (m_panel) {
        disconnect(m_panel, &QObject::destroyed, this, nullptr);
        m_row->removeWidget(m_panel);
        m_panel = nullptr;
    }
    if (!panel) {
        RestoreSize();
        return;
    }
    if (!m_beside)
        m_sizeAlone = window.size();
    m_beside = true;
    m_panel = panel;
    m_row->addWidget(panel, 0, Qt::AlignTop);
    panel->show();
    // A panel deleted with its owner gives the window its size back as one taken away does.
    connect(panel, &QObject::destroyed, this, [this] { RestoreSize(); });

    const QSize hint = panel->sizeHint().expandedTo(panel->minimumSizeHint());
    QSize wanted = m_sizeAlone + QSize(hint.width(), std::max(0, hint.height() - height()));
    if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        const QWindow* handle = window.windowHandle();
        const QMargins frame = handle && handle->isVisible() ? handle->frameMargins() : kUnknownFrame;
        const QRect free = screen->availableGeometry().marginsRemoved(frame);
        wanted = wanted.boundedTo(free.size()).expandedTo(m_sizeAlone.boundedTo(free.size()));
    }
    window.resize(wanted);
    MoveInsideScreen(window);
}

void ScrollingClient::RestoreSize()
{
    if (!m_beside)
        return;
    m_beside = false;
    this->window()->resize(m_sizeAlone);
}

} // namespace rlc
