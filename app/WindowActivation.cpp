/*
 * Each of activated() and shown() marks the window as activated before; activated() also resets
 * where the focus went.
 */
#include "app/WindowActivation.h"

#include <utility>

namespace vk {

void WindowActivation::focusPassedTo(Away to) {
    if (away())
        m_away = to;
}

bool WindowActivation::activated() {
    const bool first = !std::exchange(m_activatedBefore, true);
    const Away away = std::exchange(m_away, Away::No);
    // A return from an own dialog, or with no recorded departure, is not an activation.
    return first || away == Away::ToolWindow || away == Away::OtherProgram;
}

bool WindowActivation::shown() {
    return !std::exchange(m_activatedBefore, true);
}

} // namespace vk
