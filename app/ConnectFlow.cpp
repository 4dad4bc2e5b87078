#include "app/ConnectFlow.h"

#include <utility>

namespace vk {
namespace {

constexpr const char* kConnectedText = "Connected.";
constexpr const char* kValuesNotWrittenText =
    "Connected: the values in the form are not yet written.";
constexpr const char* kDisconnectedText = "Disconnected.";

} // namespace

ConnectStep ConnectFlow::connectPressed(bool connected, bool unwritten) {
    ConnectStep step;
    // The values of a link that was lost, and those typed or loaded, stay for the next connect,
    // to be written.
    m_keepingValues = (m_valuesOutliveLink || unwritten) && !connected;
    m_linkCameUp = false;
    if (connected) {
        m_valuesOutliveLink = false;
        step.clearForm = true;
        step.disconnect = true;
        step.controls = ConnectStep::Controls::ShowLink;
        step.status = kDisconnectedText;
    } else {
        step.connect = true;
    }
    return step;
}

ConnectStep ConnectFlow::connectMade(bool readOnConnect) {
    ConnectStep step;
    step.controls = ConnectStep::Controls::ShowLink;
    step.status = m_keepingValues ? kValuesNotWrittenText : kConnectedText;
    // A read would put the board's values over those kept for writing.
    step.read = readOnConnect && !m_keepingValues;
    return step;
}

void ConnectFlow::linkUp() {
    m_linkCameUp = true;
    m_valuesOutliveLink = false;
}

void ConnectFlow::cycleStoppedByLoss(StoppedCycle cycle) {
    m_stoppedByLoss = std::move(cycle);
}

// A link that failed or was lost ends the connection the window shows: "not connected" at once,
// with Read and Write disabled, and the values stay for the next connect to write. The session
// has ended a running cycle at once; the status line says why and what the cycle did.
ConnectStep ConnectFlow::linkLost(ConnectionState::Link kind, const std::string& reason,
                                  bool wasShownConnected) {
    const std::optional<StoppedCycle> stopped = takeStopped();
    const bool cameUp = std::exchange(m_linkCameUp, false);
    // A link never made: the form stays as the connect left it.
    ConnectStep step = wasShownConnected && cameUp ? keepValuesOfLostLink() : notConnected();
    step.status = linkLostText(kind, reason, cameUp, stopped ? &*stopped : nullptr);
    return step;
}

// A live link stays as it is; a window that is not connected keeps its values; a window whose
// USB board went away is no longer connected, keeps its values for the next connect and says so.
ConnectStep ConnectFlow::listRebuilt(ConnectionState::RebuildEffect effect) {
    switch (effect) {
    case ConnectionState::RebuildEffect::DeviceGone: {
        ConnectStep step = keepValuesOfLostLink();
        const std::optional<StoppedCycle> stopped = takeStopped();
        step.status = linkLostText(ConnectionState::Link::Usb, std::string(), true,
                                   stopped ? &*stopped : nullptr);
        return step;
    }
    case ConnectionState::RebuildEffect::WaitForConnection:
        return notConnected();
    case ConnectionState::RebuildEffect::Keep:
        break;
    }
    return {};
}

ConnectStep ConnectFlow::notConnected() {
    ConnectStep step;
    step.controls = ConnectStep::Controls::NotConnected;
    return step;
}

ConnectStep ConnectFlow::keepValuesOfLostLink() {
    ConnectStep step = notConnected();
    step.clearCycleMarks = true;
    m_valuesOutliveLink = true;
    return step;
}

std::optional<StoppedCycle> ConnectFlow::takeStopped() {
    return std::exchange(m_stoppedByLoss, std::nullopt);
}

} // namespace vk
