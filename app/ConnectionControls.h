#pragma once
// The window's controls of the connection: the device list with its endpoint field
// (DeviceListBox) and the connect button. Connect, a link that comes up or goes and a rebuild of
// the device list go to the connect flow (ConnectFlow); this carries out each step the flow
// answers on the session, the form, the connect button with Read and Write, and the status bar.
// It fills and reads the controls the window made; it owns none of them.
#include "app/ConnectFlow.h"
#include "app/DeviceListBox.h"
#include "device/ConnectionState.h"

#include <cstdint>
#include <string>

namespace vk {

class ChangeTracker;
class CycleControls;
class ExchangeSession;
class StatusMessage;
class FormState;
class UserDialogs;
struct ExchangeResult;
struct MainWindowControls;

class ConnectionControls {
public:
    // What the window goes on with once Connect has done its part.
    struct Pressed {
        bool connected = false; // a connect was made: the window looks for the board's format file
        bool read = false;      // ... after the read on connect, which starts first
    };

    // Everything given must outlive this.
    ConnectionControls(const MainWindowControls& ui, CycleControls& cycleControls,
                       StatusMessage& status, ExchangeSession& session, FormState& form,
                       ChangeTracker& tracker, UserDialogs& dialogs);

    // Connect pressed: disconnects, or connects to the chosen entry of the device list. A
    // connect refused at once says why in a box, or the lost link that follows says it.
    Pressed connectPressed();
    // The link connected last came up.
    void linkUp() { m_flow.linkUp(); }
    // A read or write ended; one that a lost link ended is named where the loss is said.
    void cycleEnded(const ExchangeResult& result);
    // The open link could not be made, failed or was closed by the peer.
    void linkLost(ConnectionState::Link kind, const std::string& reason, bool wasShownConnected);
    // Rebuilds the device list with the format file's "!V" and "!P" ids, after the connection
    // took the rebuild's effect: a live link stays, a window that is not connected keeps its
    // values, a window whose USB board went away is no longer connected and keeps its values
    // for the next connect.
    void rebuildList(int32_t VELMARKODEV, int32_t VELMARKOPROD);
    // The form was built from a format file.
    void formatChanged() { m_flow.formatChanged(); }
    DeviceListBox& devices() { return m_devices; }

private:
    // Does what a step of the connect flow says, but for the read on connect.
    void follow(const ConnectStep& step);
    // Connects to the chosen entry of the device list; false when no connect was made.
    bool connectChosenBoard();
    // The connect button's caption, Read and Write show the connection state.
    void showConnectionState();

    const MainWindowControls& m_ui;
    CycleControls& m_cycleControls;
    StatusMessage& m_status;
    ExchangeSession& m_session;
    FormState& m_form;
    ChangeTracker& m_tracker;
    UserDialogs& m_dialogs;
    DeviceListBox m_devices{m_ui};
    ConnectFlow m_flow;
};

} // namespace vk
