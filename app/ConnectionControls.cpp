/*
 * Carries out the connect flow's steps on the session, the form, the change tracker and the
 * controls. A press first asks ConnectFlow what it means and follows that step; only when a
 * connect is then made does it ask for the made connect's step and follow it. Lost links and list
 * rebuilds go through the flow and follow() alike. A cycle that a loss ended is passed to the
 * flow, so the loss message can name it.
 */
#include "app/ConnectionControls.h"

#include "app/CycleControls.h"
#include "app/MainWindowControls.h"
#include "app/StatusMessage.h"
#include "app/UserDialogs.h"
#include "device/ExchangeSession.h"
#include "device/TcpEndpoint.h"
#include "exchange/UnfinishedRead.h"
#include "format/ChangeTracker.h"
#include "format/FormState.h"

#include <QLatin1String>
#include <QPushButton>
#include <QString>

#include <cctype>
#include <cstddef>
#include <optional>

namespace vk {

ConnectionControls::ConnectionControls(const MainWindowControls& ui, CycleControls& cycleControls,
                                       StatusMessage& status, ExchangeSession& session,
                                       FormState& form, ChangeTracker& tracker,
                                       UserDialogs& dialogs)
    : m_ui(ui), m_cycleControls(cycleControls), m_status(status), m_session(session), m_form(form),
      m_tracker(tracker), m_dialogs(dialogs) {}

ConnectionControls::Pressed ConnectionControls::connectPressed() {
    m_form.Clear_Errors();
    const ConnectStep press =
        m_flow.connectPressed(m_session.connected(), m_tracker.hasUnwritten());
    follow(press);
    // A disconnect or a refused connect returns both flags false: connectMade is never asked, so
    // no connected status and no read follow.
    if (!press.connect || !connectChosenBoard())
        return {};
    const ConnectStep made = m_flow.connectMade(m_form.model().settings.READ_ON_CONNECT);
    follow(made);
    return {true, made.read};
}

void ConnectionControls::cycleEnded(const ExchangeResult& result) {
    if (result.end != ExchangeResult::End::LinkLost)
        return;
    // Only a cycle ended by a lost link is kept; its read and total counts come from the answered
    // blocks.
    const ReadCount count = readCount(m_form, result.answered);
    m_flow.cycleStoppedByLoss(
        {result.kind == ExchangeResult::Kind::Write, result.unfinished, count.read, count.all});
}

void ConnectionControls::linkLost(ConnectionState::Link kind, const std::string& reason,
                                  bool wasShownConnected) {
    follow(m_flow.linkLost(kind, reason, wasShownConnected));
}

void ConnectionControls::rebuildList(int32_t VELMARKODEV, int32_t VELMARKOPROD) {
    // The session gives the rebuild's effect before the scan refills the list.
    follow(m_flow.listRebuilt(m_session.onListRebuild()));
    m_devices.rebuild(m_session, VELMARKODEV, VELMARKOPROD);
}

void ConnectionControls::follow(const ConnectStep& step) {
    if (step.clearForm) {
        m_form.Clear_Fields();
        m_tracker.formCleared();
    }
    if (step.disconnect)
        m_session.disconnect();
    // The marks of a lost link's cycle go as the exchange's change, not the user's.
    std::optional<ChangeTracker::ExchangeScope> exchange;
    if (step.clearCycleMarks)
        exchange.emplace(m_tracker);
    switch (step.controls) {
    case ConnectStep::Controls::Unchanged:
        break;
    case ConnectStep::Controls::ShowLink:
        m_session.resetControls(true);
        showConnectionState();
        m_form.disp_enable(true);
        break;
    case ConnectStep::Controls::NotConnected:
        showConnectionState();
        m_session.resetControls(false);
        m_form.disp_enable(true);
        m_devices.showEndpointOfChoice(); // a read's start hid it; the endpoint is typed again
        break;
    }
    // Only yellow and sky blue marks are taken as the cycle's; the values and other marks stay.
    if (step.clearCycleMarks)
        for (std::size_t i = 0; i < m_form.items().size(); ++i)
            if (m_form.value(i).mark == Mark::Yellow || m_form.value(i).mark == Mark::SkyBlue)
                m_form.setMark(i, Mark::None);
    if (step.status)
        m_status.show(*step.status);
}

// A device that cannot be opened is reported from the event loop (linkLost). A device that is
// not the board running its application is closed again at once, and said in a box.
bool ConnectionControls::connectChosenBoard() {
    if (!m_devices.tcpChosen()) {
        const UsbDeviceEntry* board = m_devices.chosenUsbBoard();
        // With no USB entry chosen, this returns false without trying to connect.
        return board && m_session.connectUsb(*board) == ExchangeSession::Connect::Connected;
    }
    const std::string text = m_devices.endpointText();
    if (std::string problem = endpointProblem(text); !problem.empty()) {
        // Capitalises the first letter, so a problem starting with "x" shows as "X"; the unsigned
        // char cast keeps toupper defined for bytes above 127.
        problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
        m_dialogs.showError(problem); // a sentence of its own
        return false;
    }
    const TcpEndpoint endpoint = splitEndpoint(text);
    return m_session.connectTcp(QString::fromStdString(endpoint.host), *endpoint.port) ==
           ExchangeSession::Connect::Connected;
}

void ConnectionControls::showConnectionState() {
    // The caption comes from the session's state; Read and Write follow whether the session is
    // connected.
    m_ui.B_connect->setText(QLatin1String(m_session.state().caption()));
    m_cycleControls.showLink(m_session.connected());
}

} // namespace vk
