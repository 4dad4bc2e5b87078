/*
 * Size and position arithmetic for fitting a window to its screen, without a toolkit.
 */
#include "app/WindowFit.h"

#include <algorithm>

namespace vk {

WindowSize fitWindow(WindowSize wanted, WindowSize room, int scrollBar) {
    if (wanted.width <= room.width && wanted.height <= room.height)
        return wanted;
    WindowSize fitted = wanted;
    // Example: wanted 800x900, room 1000x700, scrollBar 16: the height becomes 700 and the width
    // 816, which fits, so 816x700.
    if (wanted.height > room.height) {
        fitted.height = room.height;
        fitted.width = wanted.width + scrollBar;
    }
    if (fitted.width > room.width) {
        fitted.width = room.width;
        fitted.height = std::min(fitted.height + scrollBar, room.height);
    }
    return {std::min(fitted.width, room.width), std::min(fitted.height, room.height)};
}

WindowPoint keptPlace(WindowPoint was, WindowSize frame, ScreenArea available) {
    // `at` is first pulled back so the far edge stays inside the area, then pushed to the start;
    // the max comes last, so a frame longer than the area aligns with the area's start.
    const auto keep = [](int at, int length, int areaStart, int areaLength) {
        at = std::min(at, areaStart + areaLength - length);
        return std::max(at, areaStart);
    };
    return {keep(was.x, frame.width, available.left, available.width),
            keep(was.y, frame.height, available.top, available.height)};
}

} // namespace vk
