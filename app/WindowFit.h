#pragma once
// The size a window takes on its screen: the arithmetic without a toolkit.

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

} // namespace vk
