/*
 * Sets the link kind and both board ids together on each connect or disconnect, and decides what a
 * device-list rebuild does to that state.
 */
#include "device/ConnectionState.h"

namespace vk {

ConnectionState::RebuildEffect ConnectionState::onListRebuild(bool usbDeviceConnected) {
    // Only a USB link depends on the scan; a TCP link is kept whatever the rebuild finds.
    if (m_link == Link::Usb && !usbDeviceConnected) {
        disconnected();
        return RebuildEffect::DeviceGone;
    }
    return m_link == Link::None ? RebuildEffect::WaitForConnection : RebuildEffect::Keep;
}

void ConnectionState::connectedTcp() {
    m_link = Link::Tcp;
    m_vendor = 0;
    m_device = 0;
}

void ConnectionState::connectedUsb(int32_t vendor, int32_t device) {
    m_link = Link::Usb;
    m_vendor = vendor;
    m_device = device;
}

void ConnectionState::disconnected() {
    m_link = Link::None;
    m_vendor = 0;
    m_device = 0;
}

} // namespace vk
