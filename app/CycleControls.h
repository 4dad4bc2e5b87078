#pragma once
// The window's controls that follow the status of the read/write cycle: Read and Write, the
// message label, the progress bar over the blocks and the endpoint field. It fills the controls
// the window made; it owns none of them.
#include "exchange/CycleStatus.h"

namespace vk {

struct MainWindowControls;

class CycleControls {
public:
    explicit CycleControls(const MainWindowControls& ui) : m_ui(ui) {}

    // Shows `status`; Read and Write stay disabled while no link is up (`linkUp`).
    void show(const CycleStatus& status, bool linkUp);
    // Read and Write after the link changed (a connect, a disconnect, a lost link): enabled
    // exactly while a link is up and the status last shown lets them.
    void showLink(bool linkUp);

private:
    const MainWindowControls& m_ui;
    bool m_readEnabled = true;  // the status last shown lets Read
    bool m_writeEnabled = true; // ... and Write
};

} // namespace vk
