#pragma once
// Tells the GUI thread that the machine's set of device nodes changed (a device came or went).
// One subclass per source: the udev monitor on Linux, the simulated boards' file; a Windows build
// puts its device-change broadcast behind the same signal.
#include <QObject>

#include <string>

namespace vk {

class DeviceChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DeviceChangeNotifier() override = default;

signals:
    // On the GUI thread, once per change the source reports.
    void deviceNodesChanged();
    // On the GUI thread: the source could not be read this time (a simulated boards' file
    // rewritten with an error), and why; the devices stay as they were.
    void sourceProblem(const std::string& reason);
};

} // namespace vk
