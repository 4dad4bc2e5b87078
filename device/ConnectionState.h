#pragma once
// What the window shows as connected, with the ids of the connected board, and what a rebuild
// of the device list does to it.
#include <cstdint>

namespace vk {

class ConnectionState {
public:
    enum class Link { None, Tcp, Usb }; // what the last successful connect opened

    // The two captions of the connect button, which shows the state.
    static constexpr const char* CONN_B[2] = {"Connect", "DisConnect"};

    // What a rebuild of the device list (on activation or a device change) does to the window.
    enum class RebuildEffect {
        Keep,              // a live link stays as it is: caption, selection, values
        WaitForConnection, // not connected: Read and Write wait for a link; the values stay
        DeviceGone,        // the connected USB board went away: not connected, values void
    };
    RebuildEffect onListRebuild(bool usbDeviceConnected);

    void connectedTcp(); // a TCP board has no ids: both 0
    void connectedUsb(int32_t vendor, int32_t device);
    void disconnected();

    Link link() const { return m_link; }
    bool connected() const { return m_link != Link::None; }
    const char* caption() const { return CONN_B[connected() ? 1 : 0]; }
    int32_t VENDORID() const { return m_vendor; }
    int32_t DEVICEID() const { return m_device; }

private:
    Link m_link = Link::None;
    int32_t m_vendor = 0;
    int32_t m_device = 0;
};

} // namespace vk
