#pragma once
// The HID backend and the device-change source a program uses: the simulated boards of
// VELMARKO_HID_SIM=FILE when that is set, else the machine's own: hidapi with the udev monitor on
// Linux, hid.dll with the device-change broadcast on Windows.
#include "hid/DeviceChangeNotifier.h"
#include "hid/HidBackend.h"

#include <memory>
#include <string>

namespace vk {

// Name of the environment variable that selects the simulated boards.
inline constexpr const char* kHidSimulationVariable = "VELMARKO_HID_SIM";

struct HidPlatform {
    HidPlatform() = default;
    HidPlatform(HidPlatform&&) = default;
    // The notifier may use the backend (the simulated boards' file fills it): it goes first.
    HidPlatform& operator=(HidPlatform&& other) noexcept;
    ~HidPlatform();

    std::unique_ptr<HidBackend> backend;
    std::unique_ptr<DeviceChangeNotifier> notifier; // reports on the GUI thread
    bool simulated = false;
    // Why the device-change source or the simulated boards' file is not working; the backend
    // works all the same (without boards, or without notifications).
    std::string error;
    // What a user should know although nothing failed: the simulated boards' file does not
    // exist (yet), so there are no boards until it is written.
    std::string notice;
};

// Call on the GUI thread, with a Qt application object in place.
HidPlatform makeHidPlatform();
// The same with the value of VELMARKO_HID_SIM given: the simulated boards of that file, or the
// machine's own backend and notifier when it is empty.
HidPlatform makeHidPlatform(const std::string& simulationFile);

} // namespace vk
