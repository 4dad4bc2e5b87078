/*
 * Decides whether an action that would drop unwritten values goes on, waits for a "Write first"
 * write, or stays. State lasts across calls: writeStarted() and writeEnded() bracket that write,
 * and a confirmed end lets the waiting action's next ask() pass once.
 */
#include "app/UnwrittenChanges.h"

#include "app/UserDialogs.h"

#include <utility>

namespace vk {

UnwrittenChanges::Step UnwrittenChanges::ask(const std::string& title, bool changes) {
    // The skip is used once: the flag clears here, so any later ask() asks again.
    if (m_confirmed) {
        m_confirmed = false;
        return Step::Go;
    }
    if (m_writing)
        return Step::Stay;
    if (!changes)
        return Step::Go;
    switch (m_dialogs.ask("Some fields hold changes that were not written to the board.", title,
                          {kWriteFirst, kDiscard, kCancel}, 2)) {
    case 0:
        return Step::WriteFirst;
    case 1:
        return Step::Go;
    default:
        return Step::Stay;
    }
}

void UnwrittenChanges::writeStarted(std::function<void()> then) {
    m_writing = true;
    m_then = std::move(then);
}

std::function<void()> UnwrittenChanges::writeEnded(bool everyBlockConfirmed) {
    if (!m_writing)
        return {};
    m_writing = false;
    std::function<void()> then = std::exchange(m_then, nullptr);
    // The flag is set only when an action is handed back; an empty `then` leaves it false.
    m_confirmed = everyBlockConfirmed && then;
    return everyBlockConfirmed ? then : nullptr;
}

} // namespace vk
