/*
 * Each take-back runs only while no exchange cycle runs, and offer() enables each menu action
 * under the same test plus what the tracker says it can take back.
 */
#include "app/TakeBackActions.h"

#include "app/MainWindowControls.h"
#include "exchange/Cycle.h"
#include "format/ChangeTracker.h"

#include <QAction>

#include <cstddef>

namespace vk {

void TakeBackActions::revertField(int item) {
    // A negative item means no field has the focus, so nothing is reverted; the cast to size_t is
    // reached only for 0 and up.
    if (item >= 0 && !m_cycle.running())
        m_tracker.revertField(static_cast<std::size_t>(item));
}

void TakeBackActions::revertAll() {
    if (!m_cycle.running())
        m_tracker.revertAll();
}

void TakeBackActions::undo() {
    if (!m_cycle.running())
        m_tracker.undo();
}

void TakeBackActions::offer(int item) {
    const bool idle = !m_cycle.running();
    m_ui.MenuRevertField->setEnabled(idle && item >= 0 &&
                                     m_tracker.canRevert(static_cast<std::size_t>(item)));
    m_ui.MenuRevertAll->setEnabled(idle && m_tracker.canRevertAll());
    m_ui.MenuUndo->setEnabled(idle && m_tracker.canUndo());
}

} // namespace vk
