#pragma once
// Where the focus went when it left the main window, as WindowActivation tells the cases apart:
// a box or file dialog of the tool, another window of the tool, or another program.
#include "app/WindowActivation.h"

class QWidget;
class QWindow;

namespace vk {

class FocusAway {
public:
    // `window` is the tool's window that has the focus now (nullptr: none of the tool's).
    static WindowActivation::Away to(const QWidget* window);
    // The same for the toolkit's window `window` (not null), found among the tool's windows.
    static WindowActivation::Away toWindow(const QWindow* window);
};

} // namespace vk
