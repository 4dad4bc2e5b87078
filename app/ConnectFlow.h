#pragma once
// The main window's connect flow: what Connect, a link that comes up or goes, a rebuild of the
// device list and another format file do to the form, the exchange controls and the status
// line. It remembers what the flow carries from one event to the next: that the form holds the
// values of a lost link (the next connect keeps them, to be written), that the link connected
// last came up, and the cycle a lost link stopped until the loss is said. It decides; the window
// does what each step says.
#include "app/LinkStatusText.h"
#include "device/ConnectionState.h"

#include <optional>
#include <string>

namespace vk {

// What the window does for one event of the connect flow, in the order of the members.
struct ConnectStep {
    // How the connect button, Read, Write and the form's fields show the link.
    enum class Controls {
        Unchanged,
        // A connect made or the user's disconnect: the exchange controls reset with Read and
        // Write free as far as the link lets them.
        ShowLink,
        // No link: the connect button says so, the exchange controls reset with Read and Write
        // disabled.
        NotConnected,
    };

    bool clearForm = false;  // every field empties, and what was last read or loaded goes
    bool disconnect = false; // the link closes, the USB device and the TCP client alike
    bool connect = false;    // the window connects to the chosen entry of the device list
    Controls controls = Controls::Unchanged;
    // The marks of the cycle go; the values, a value's own mark and the changed marks stay.
    bool clearCycleMarks = false;
    std::optional<std::string> status{}; // the status line's new text; none: it stays
    bool read = false;                   // the read on connect starts
};

class ConnectFlow {
public:
    // Connect was pressed; `connected`: the window shows a link, and the press closes it and
    // empties the form. Otherwise the step says to connect, with the form as it is, and
    // connectMade() follows when the connect is made; a connect refused at once (a box said why,
    // or a lost link follows) changes nothing here. `unwritten`: the form holds values not yet
    // written, which the connect keeps for Write, as it keeps those of a lost link.
    ConnectStep connectPressed(bool connected, bool unwritten = false);
    // The connect of the last press was made and shows as connected; `readOnConnect`: the
    // format file asks for a read on connect ("!RC").
    ConnectStep connectMade(bool readOnConnect);
    // The link connected last came up: values kept from a lost link are its to write now.
    void linkUp();
    // A lost link stopped a running read or write; it is named where the loss is said.
    void cycleStoppedByLoss(StoppedCycle cycle);
    // The link could not be made, failed or was closed by the peer; `wasShownConnected`: the
    // window showed it as connected.
    ConnectStep linkLost(ConnectionState::Link kind, const std::string& reason,
                         bool wasShownConnected);
    // The device list was rebuilt with this effect on the connection.
    ConnectStep listRebuilt(ConnectionState::RebuildEffect effect);
    // The form was built from a format file: the values of another file are gone.
    void formatChanged() { m_valuesOutliveLink = false; }

    // The form holds the values of a lost link: the next connect keeps them.
    bool valuesOutliveLink() const { return m_valuesOutliveLink; }

private:
    // "Not connected": the form keeps its values and marks.
    static ConnectStep notConnected();
    // "Not connected" after a lost link: the values stay for the next connect, the marks of the
    // cycle go.
    ConnectStep keepValuesOfLostLink();
    // The cycle the last lost link stopped, taken once.
    std::optional<StoppedCycle> takeStopped();

    bool m_valuesOutliveLink = false;
    bool m_keepingValues = false; // the last press kept the form's values for its connect
    bool m_linkCameUp = false;    // the link connected last came up (a TCP connection was made)
    std::optional<StoppedCycle> m_stoppedByLoss; // the cycle a lost link stopped, until said
};

} // namespace vk
