#pragma once
// The device-change broadcast of Windows for the GUI thread: the watcher's thread reports each
// arrival or removal of a HID interface, and the signal follows on the GUI thread.
#include "hid/DeviceChangeNotifier.h"
#include "hid/win32/Win32DeviceChangeWatcher.h"

#include <string>

namespace vk {

class Win32DeviceChangeNotifier : public DeviceChangeNotifier {
    Q_OBJECT
public:
    explicit Win32DeviceChangeNotifier(QObject* parent = nullptr);
    // The watcher stops first: no change is reported afterwards.
    ~Win32DeviceChangeNotifier() override;

    // False when the watcher could not start: no change is then ever reported, and error()
    // says why.
    bool active() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    Win32DeviceChangeWatcher m_watcher;
    std::string m_error;
};

} // namespace vk
