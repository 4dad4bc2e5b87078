#pragma once
// The device list (ComboBox1) and the TCP endpoint field (Edit1): the entries of the last scan,
// the entry chosen and the endpoint typed. A rebuild keeps the choice where the device list's
// rule says so; the TCP entry shows the endpoint field. It fills and reads the controls the
// window made and keeps the list they show.
#include "device/DeviceList.h"

#include <cstdint>
#include <string>

namespace vk {

class ExchangeSession;
struct MainWindowControls;

class DeviceListBox {
public:
    static constexpr const char* kDefaultEndpoint = "127.0.0.1:10001";

    explicit DeviceListBox(const MainWindowControls& ui) : m_ui(ui) {}

    // Fills the list from a fresh scan of `session` with the format file's "!V" and "!P" ids:
    // the USB devices they let in, then "Tcp connection". The entry chosen stays chosen while
    // its device is present, the TCP entry while no USB board is connected.
    void rebuild(ExchangeSession& session, int32_t VELMARKODEV, int32_t VELMARKOPROD);
    // The TCP entry shows the endpoint field with its text, or the default endpoint when it is
    // empty; other entries hide it.
    void showEndpointOfChoice();
    // The last entry, the TCP connection, is chosen.
    bool tcpChosen() const;
    // The USB board of the chosen entry; nullptr for the TCP entry and for none chosen.
    const UsbDeviceEntry* chosenUsbBoard() const;
    // The endpoint as typed in the endpoint field.
    std::string endpointText() const;

private:
    const MainWindowControls& m_ui;
    DeviceList m_list;              // the entries shown, with each USB entry's number and path
    bool m_endpointOffered = false; // the endpoint field was shown with the default once
};

} // namespace vk
