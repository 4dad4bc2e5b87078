/*
 * Decides what a close request does: the user is asked only when unwritten changes exist, and a
 * close after a fully confirmed "Write first" passes without asking.
 */
#include "app/CloseWithChanges.h"

#include "app/UserDialogs.h"

namespace vk {

CloseWithChanges::Step CloseWithChanges::closeRequested(bool changes) {
    if (m_confirmed) {
        m_confirmed = false;
        return Step::Close;
    }
    if (m_writing)
        return Step::Stay;
    if (!changes)
        return Step::Close;
    // Answers index the button list, and Cancel (2) is the default, so any answer other than 0 or
    // 1 keeps the window.
    switch (m_dialogs.ask("Some fields hold changes that were not written to the board.", kTitle,
                          {kWriteFirst, kDiscard, kCancel}, 2)) {
    case 0:
        return Step::WriteFirst;
    case 1:
        return Step::Close;
    default:
        return Step::Stay;
    }
}

bool CloseWithChanges::writeEnded(bool everyBlockConfirmed) {
    if (!m_writing)
        return false;
    m_writing = false;
    m_confirmed = everyBlockConfirmed;
    return everyBlockConfirmed;
}

} // namespace vk
