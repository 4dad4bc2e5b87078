#include "app/DeviceListBox.h"

#include "app/MainWindowControls.h"
#include "device/ExchangeSession.h"
#include "device/UsbBoardChoice.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstddef>

namespace vk {
namespace {

constexpr const char* kDeviceListText = "USB devices";

} // namespace

void DeviceListBox::rebuild(ExchangeSession& session, int32_t VELMARKODEV, int32_t VELMARKOPROD) {
    // What was chosen stays chosen where the device list's rule says so.
    DeviceListChoice before;
    before.tcpEntry = tcpChosen();
    if (const UsbDeviceEntry* chosen = chosenUsbBoard())
        before.chosenPath = chosen->path;
    before.usbConnected = session.usbBoards().deviceConnected();
    before.connectedPath = session.usbBoards().connectedPath();
    // The entries as "velmarko devices" lists them.
    m_list = session.scanDevices(VELMARKODEV, VELMARKOPROD);
    m_ui.ComboBox1->clear();
    for (const std::string& text : m_list.texts())
        m_ui.ComboBox1->addItem(QString::fromStdString(text));
    m_ui.ComboBox1->setCurrentIndex(entryChosenAfterRebuild(m_list, before));
    if (m_ui.ComboBox1->currentIndex() < 0)
        m_ui.ComboBox1->setEditText(QLatin1String(kDeviceListText));
}

void DeviceListBox::showEndpointOfChoice() {
    if (tcpChosen()) {
        // The field offers the default the first time and when empty; a typed endpoint stays.
        if (!m_endpointOffered || m_ui.Edit1->text().trimmed().isEmpty())
            m_ui.Edit1->setText(QLatin1String(kDefaultEndpoint));
        m_endpointOffered = true;
        m_ui.Edit1->show();
    } else {
        m_ui.Edit1->hide();
    }
}

bool DeviceListBox::tcpChosen() const {
    const int chosen = m_ui.ComboBox1->currentIndex();
    return chosen >= 0 && chosen == m_ui.ComboBox1->count() - 1;
}

const UsbDeviceEntry* DeviceListBox::chosenUsbBoard() const {
    // The first entry is place 1.
    const int chosen = m_ui.ComboBox1->currentIndex();
    if (chosen < 0)
        return nullptr;
    return usbBoardAt(m_list, BoardAddress::usbPlace(static_cast<std::size_t>(chosen) + 1)).entry;
}

std::string DeviceListBox::endpointText() const {
    return m_ui.Edit1->text().toStdString();
}

} // namespace vk
