/*
 * Shows a cycle status on the window's controls and remembers which of Read and Write it lets. A
 * later link change then re-enables them without a new status.
 */
#include "app/CycleControls.h"

#include "app/MainWindowControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cstddef>

namespace vk {

void CycleControls::show(const CycleStatus& status, bool linkUp) {
    m_readEnabled = status.readEnabled;
    m_writeEnabled = status.writeEnabled;
    showLink(linkUp);
    m_ui.L_Msg->setText(QString::fromStdString(status.message));
    m_ui.L_Msg->setVisible(status.messageVisible);
    if (status.hideEndpoint)
        m_ui.Edit1->hide();
    const int blocks = static_cast<int>(status.blockCount);
    if (status.running && blocks > 0) {
        m_ui.Progress->setRange(0, blocks);
        // The position is capped at the block count, so a position past the end shows a full bar:
        // 18 of 16 shows 16.
        m_ui.Progress->setValue(
            static_cast<int>(std::min<std::size_t>(status.position, status.blockCount)));
        m_ui.Progress->setToolTip(m_ui.Progress->text());
        m_ui.Progress->show();
        m_ui.Progress->raise();
    } else {
        m_ui.Progress->hide();
    }
}

void CycleControls::showLink(bool linkUp) {
    m_ui.B_read->setEnabled(m_readEnabled && linkUp);
    m_ui.B_write->setEnabled(m_writeEnabled && linkUp);
}

} // namespace vk
