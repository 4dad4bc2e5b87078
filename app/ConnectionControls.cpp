#include "app/ConnectionControls.h"

#include "app/CycleControls.h"
#include "app/MainWindowControls.h"
#include "app/UserDialogs.h"
#include "device/ExchangeSession.h"
#include "device/TcpEndpoint.h"
#include "format/ChangeTracker.h"
#include "format/FormState.h"

#include <QLatin1String>
#include <QPushButton>
#include <QStatusBar>
#include <QString>

#include <cstddef>
#include <optional>

namespace vk {

ConnectionControls::ConnectionControls(const MainWindowControls& ui, CycleControls& cycleControls,
                                       QStatusBar& statusBar, ExchangeSession& session,
                                       FormState& form, ChangeTracker& tracker,
                                       UserDialogs& dialogs)
    : m_ui(ui), m_cycleControls(cycleControls), m_statusBar(statusBar), m_session(session),
      m_form(form), m_tracker(tracker), m_dialogs(dialogs) {}

ConnectionControls::Pressed ConnectionControls::connectPressed() {
    m_form.Clear_Errors();
    const ConnectStep press = m_flow.connectPressed(m_session.connected());
    follow(press);
    if (!press.connect || !connectChosenBoard())
        return {};
    const ConnectStep made = m_flow.connectMade(m_form.model().settings.READ_ON_CONNECT);
    follow(made);
    return {true, made.read};
}

void ConnectionControls::cycleEnded(const ExchangeResult& result) {
    if (result.end == ExchangeResult::End::LinkLost)
        m_flow.cycleStoppedByLoss({result.kind == ExchangeResult::Kind::Write, result.unfinished});
}

void ConnectionControls::linkLost(ConnectionState::Link kind, const std::string& reason,
                                  bool wasShownConnected) {
    follow(m_flow.linkLost(kind, reason, wasShownConnected));
}

void ConnectionControls::rebuildList(int32_t VELMARKODEV, int32_t VELMARKOPROD) {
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
        break;
    }
    if (step.clearCycleMarks)
        for (std::size_t i = 0; i < m_form.items().size(); ++i)
            if (m_form.value(i).mark == Mark::Yellow || m_form.value(i).mark == Mark::SkyBlue)
                m_form.setMark(i, Mark::None);
    if (step.status)
        m_statusBar.showMessage(QString::fromStdString(*step.status));
}

// A device that cannot be opened is reported from the event loop (linkLost). A device that is
// not the board running its application is closed again at once, and said in a box.
bool ConnectionControls::connectChosenBoard() {
    if (!m_devices.tcpChosen()) {
        const UsbDeviceEntry* board = m_devices.chosenUsbBoard();
        return board && m_session.connectUsb(*board) == ExchangeSession::Connect::Connected;
    }
    const std::string text = m_devices.endpointText();
    if (const std::string problem = endpointProblem(text); !problem.empty()) {
        m_dialogs.showError(problem);
        return false;
    }
    const TcpEndpoint endpoint = splitEndpoint(text);
    return m_session.connectTcp(QString::fromStdString(endpoint.host), *endpoint.port) ==
           ExchangeSession::Connect::Connected;
}

void ConnectionControls::showConnectionState() {
    m_ui.B_connect->setText(QLatin1String(m_session.state().caption()));
    m_cycleControls.showLink(m_session.connected());
}

} // namespace vk
