/*
 * Watches a udev netlink monitor, filtered to the hidraw subsystem, through a QSocketNotifier, and
 * turns each event into deviceNodesChanged on the Qt event loop. Setup stops at the first failing
 * step, with a reason in m_error and no notifier.
 */
#include "hid/hidapi/UdevDeviceChangeNotifier.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace vk {

UdevDeviceChangeNotifier::UdevDeviceChangeNotifier(QObject* parent) : DeviceChangeNotifier(parent) {
    m_udev = udev_new();
    if (!m_udev) {
        m_error = "udev is not available";
        return;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        m_error = "the udev monitor of the hidraw devices cannot be started";
        return;
    }
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0) {
        m_error = "the udev monitor has no socket";
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &UdevDeviceChangeNotifier::onReadable);
}

UdevDeviceChangeNotifier::~UdevDeviceChangeNotifier() {
    // The notifier is removed first so it no longer watches the socket when the monitor that owns
    // that socket is released.
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void UdevDeviceChangeNotifier::onReadable() {
    // One event per readable socket; the next one wakes the notifier again.
    udev_device* device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return;
    // The event's content is dropped, and only the fact that something changed is reported.
    udev_device_unref(device);
    emit deviceNodesChanged();
}

} // namespace vk
