#pragma once
// The size and place a window takes on its screen: the arithmetic without a toolkit.

namespace vk {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The size of a window that asks for `wanted` on a screen that leaves it `room` (the available
// screen less the window manager's frame). A window that fits gets what it asks for. Otherwise
// it takes the room in each direction that does not fit, and its scroll bars reach the rest;
// the other direction gets `scrollBar` pixels more for the scroll bar, as far as the room goes.
WindowSize fitWindow(WindowSize wanted, WindowSize room, int scrollBar);

struct WindowPoint {
    int x = 0;
    int y = 0;
    bool operator==(const WindowPoint&) const = default;
};

struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where the top left corner of a window's frame goes when the window takes a new size: where it
// `was`, unless the frame of size `frame` would then reach past `available` (the screen less
// its panels); then it moves just so far that it does not, the left and top edges first where
// the frame is larger than the area.
WindowPoint keptPlace(WindowPoint was, WindowSize frame, ScreenArea available);

} // namespace vk
