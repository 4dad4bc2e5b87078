#pragma once
// Device changes of the "hidraw" subsystem from a udev monitor, read on the GUI thread.
#include "hid/DeviceChangeNotifier.h"

#include <memory>
#include <string>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace vk {

class UdevDeviceChangeNotifier : public DeviceChangeNotifier {
    Q_OBJECT
public:
    explicit UdevDeviceChangeNotifier(QObject* parent = nullptr);
    ~UdevDeviceChangeNotifier() override;

    // False when the monitor could not be set up (no udev, no netlink socket): no change is
    // then ever reported, and error() says why.
    bool active() const { return m_notifier != nullptr; }
    const std::string& error() const { return m_error; }

private:
    void onReadable();

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::string m_error;
};

} // namespace vk
