/*
 * Sizes the main window around its client area and keeps the window's frame on the screen. apply
 * sets the client widget's size, widens the window by the side panel while that panel is shown,
 * and adds the menu bar and status bar heights. It then shrinks the result to the screen through
 * fittedWindowSize and resizes through resizeInPlace. fitWindow and keptPlace do the arithmetic on
 * plain integer values, which this file converts to and from Qt types.
 */
#include "app/MainWindowLayout.h"

#include "app/MainWindowControls.h"
#include "app/StatusLine.h"
#include "app/WindowFit.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace vk {

FixedGeometry MainWindowLayout::fixedGeometry() const {
    FixedGeometry fixed;
    fixed.readLeft = m_ui.B_read->x();
    fixed.readTop = m_ui.B_read->y();
    fixed.readHeight = m_ui.B_read->height();
    fixed.connectLeft = m_ui.B_connect->x();
    fixed.connectWidth = m_ui.B_connect->width();
    fixed.versionHeight = m_ui.Version->height();
    return fixed;
}

void MainWindowLayout::applyDesignSize() {
    m_window.resize(MainWindowControls::kClientWidth,
                    MainWindowControls::kClientHeight +
                        menuBarHeight(MainWindowControls::kClientWidth) + statusBarHeight());
}

void MainWindowLayout::apply(int windowWidth, int clientHeight) {
    // The client is never narrower than the status line's right edge, so the legend stays inside
    // it.
    windowWidth = std::max(windowWidth, m_statusLine.right());
    m_ui.m_client->resize(windowWidth, clientHeight);
    // The menu bar spans the whole window, side panel included, so its height is asked at
    // outerWidth; a menu that wraps at a narrower width would be taller.
    const int outerWidth =
        windowWidth + (m_sidePanel && !m_sidePanel->isHidden() ? m_sidePanel->width() : 0);
    resizeInPlace(fittedWindowSize(
        QSize(outerWidth, clientHeight + menuBarHeight(outerWidth) + statusBarHeight())));
    m_statusLine.place();
    // The form's group boxes are also children of m_client, so the message and the progress bar
    // are raised again after each layout to stay above them.
    m_ui.L_Msg->raise();
    m_ui.Progress->raise();
}

void MainWindowLayout::resizeInPlace(QSize size) {
    const QScreen* shownOn = m_window.screen();
    // A maximized or full-screen window is only resized; its place is the window manager's.
    if (!m_window.isVisible() || !shownOn || m_window.isMaximized() || m_window.isFullScreen()) {
        m_window.resize(size); // the window manager places a window that is not shown yet
        return;
    }
    const QPoint was = m_window.pos(); // the top left corner of the frame
    // The frame as it is: none without a window manager.
    QMargins frame;
    if (const QWindow* handle = m_window.windowHandle())
        frame = handle->frameMargins();
    const QRect available = shownOn->availableGeometry();
    // pos() is the frame's corner, so keptPlace gets the frame's outer size: a 406x300 window with
    // margins 8, 31, 8, 8 counts as 422x339.
    const WindowPoint kept = keptPlace(
        {was.x(), was.y()},
        {size.width() + frame.left() + frame.right(), size.height() + frame.top() + frame.bottom()},
        {available.x(), available.y(), available.width(), available.height()});
    m_window.resize(size);
    // The move is skipped when the window already sits at the kept place.
    if (m_window.pos() != QPoint(kept.x, kept.y))
        m_window.move(kept.x, kept.y);
}

QMargins MainWindowLayout::frameMargins() const {
    QMargins frame;
    if (const QWindow* handle = m_window.windowHandle())
        frame = handle->frameMargins();
    // Before the window manager has framed the window its frame is unknown: room is left for
    // a title bar and borders, so that the frame does not push the window off the screen.
    if (frame.isNull()) {
        const QStyle* style = m_window.style();
        const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        frame = QMargins(border, style->pixelMetric(QStyle::PM_TitleBarHeight) + border, border,
                         border);
    }
    return frame;
}

QSize MainWindowLayout::fittedWindowSize(QSize wanted) const {
    const QScreen* shownOn = m_window.screen();
    if (!shownOn)
        return wanted;
    // The room left for the window is the available area less the frame: 1920x1040 with margins 8,
    // 31, 8, 8 leaves 1904x1001.
    QSize room = shownOn->availableGeometry().size();
    const QMargins frame = frameMargins();
    room -= QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QStyle* style = m_window.style();
    const WindowSize fitted =
        fitWindow({wanted.width(), wanted.height()}, {room.width(), room.height()},
                  style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_ui.m_scroll));
    return {fitted.width, fitted.height};
}

int MainWindowLayout::statusBarHeight() const {
    // Looked up, not made: QMainWindow::statusBar() would add one.
    const auto* bar = m_window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    return bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
}

int MainWindowLayout::menuBarHeight(int width) const {
    const QMenuBar* bar = m_window.menuBar();
    // A native menu bar sits outside the window, so it takes no height from it.
    if (bar->isHidden() || bar->isNativeMenuBar())
        return 0;
    // heightForWidth gives -1 when the bar has no height-for-width, and sizeHint is used instead.
    const int height = bar->heightForWidth(std::max(width, bar->minimumWidth()));
    return height >= 0 ? height : bar->sizeHint().height();
}

} // namespace vk
