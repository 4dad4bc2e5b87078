#pragma once
// The main window's size and the places of its fixed controls: the client area takes the size
// the form's layout gives it, the window fits it to the screen (scrolling what does not fit),
// with the menu bar above and the status bar below, and the status line follows. The window frame
// around it belongs to the window manager; a new size keeps the frame's place on the screen as
// far as the screen allows.
#include "format/ItemModel.h"

#include <QMargins>
#include <QPointer>
#include <QSize>

class QMainWindow;
class QWidget;

namespace vk {

struct MainWindowControls;
class StatusLine;

class MainWindowLayout {
public:
    MainWindowLayout(QMainWindow& window, const MainWindowControls& ui, StatusLine& statusLine)
        : m_window(window), m_ui(ui), m_statusLine(statusLine) {}

    // A panel right of the form (the wire panel): while shown, the window widens by it.
    void setSidePanel(QWidget* panel) { m_sidePanel = panel; }

    // The places of the controls the form's layout arranges itself around.
    FixedGeometry fixedGeometry() const;
    // The window at the design size of the client area, before any form is laid out.
    void applyDesignSize();
    // The client area at this size (at least as wide as the legend), the window around it.
    void apply(int windowWidth, int clientHeight);

private:
    QSize fittedWindowSize(QSize wanted) const;
    // The window at `size`, its frame where it was unless that would take it off the available
    // screen (keptPlace); a window not shown yet is placed by the window manager.
    void resizeInPlace(QSize size);
    // The window manager's frame, or the room a frame takes before it is known.
    QMargins frameMargins() const;
    // Height the main window's layout gives the menu bar at this window width.
    int menuBarHeight(int width) const;
    // Height of the window's status bar once it has one; 0 before.
    int statusBarHeight() const;

    QMainWindow& m_window;
    const MainWindowControls& m_ui;
    StatusLine& m_statusLine;
    QPointer<QWidget> m_sidePanel;
};

} // namespace vk
