#pragma once
// When the main window counts as activated, and so lays itself out again: when it is first
// shown, and when the focus comes back from another window of the tool (the format editor) or
// from another program. Coming back from one of its own message boxes or file dialogs does not
// count: a layout that shows a box would otherwise show it again each time the box closes.

namespace vk {

class WindowActivation {
public:
    // Where the focus went when it left the window.
    enum class Away { No, OwnDialog, ToolWindow, OtherProgram };

    // The window lost the focus to `to`.
    void deactivated(Away to) { m_away = to; }
    // While the window is away, the focus may pass on (from a box to another program and back,
    // or through no window at all between two windows): the last window that had it counts.
    void focusPassedTo(Away to);
    bool away() const { return m_away != Away::No; }
    // The window has the focus again; true when this counts as an activation.
    bool activated();
    // The window is shown (by the program, not by the window system); true when this is the
    // first activation. It comes with the first show, not when the window manager first gives
    // the window the focus: a window manager that does not focus new windows, or none at all,
    // would otherwise show the window without its form until the user clicks into it.
    bool shown();

private:
    bool m_activatedBefore = false;
    Away m_away = Away::No;
};

} // namespace vk
