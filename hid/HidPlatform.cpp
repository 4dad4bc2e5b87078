/*
 * Builds the HID backend and its device-change notifier: a simulated backend driven by a board
 * file when a simulation file is named, otherwise the system backend with the platform's notifier.
 * Problems go into the returned platform's error or notice text instead of being thrown.
 */
#include "hid/HidPlatform.h"

#include "hid/SystemHidBackend.h"
#include "hid/simulated/SimulatedBoardFile.h"
#include "hid/simulated/SimulatedHidBackend.h"
#ifdef _WIN32
#include "hid/win32/Win32DeviceChangeNotifier.h"
#else
#include "hid/hidapi/UdevDeviceChangeNotifier.h"
#endif

#include <cstdlib>

namespace vk {

// The old notifier goes before the backend is replaced, since a simulated board file is built on
// that backend.
HidPlatform& HidPlatform::operator=(HidPlatform&& other) noexcept {
    notifier.reset();
    backend = std::move(other.backend);
    notifier = std::move(other.notifier);
    simulated = other.simulated;
    error = std::move(other.error);
    notice = std::move(other.notice);
    return *this;
}

// Same order here: the notifier is released before the backend.
HidPlatform::~HidPlatform() {
    notifier.reset();
}

HidPlatform makeHidPlatform() {
    // An unset variable gives an empty name, which selects the system backend.
    const char* simulation = std::getenv(kHidSimulationVariable);
    return makeHidPlatform(simulation ? std::string(simulation) : std::string());
}

HidPlatform makeHidPlatform(const std::string& simulationFile) {
    HidPlatform platform;
    if (!simulationFile.empty()) {
        auto backend = std::make_unique<SimulatedHidBackend>();
        auto file = std::make_unique<SimulatedBoardFile>(
            QString::fromLocal8Bit(simulationFile.data(),
                                   static_cast<qsizetype>(simulationFile.size())),
            *backend);
        // A load error is reported but the simulated backend is still installed; a missing file is
        // only a notice, because boards appear once it is written.
        const std::string error = file->load();
        if (!error.empty())
            platform.error = std::string(kHidSimulationVariable) + ": " + error;
        else if (!file->exists())
            platform.notice = std::string(kHidSimulationVariable) + ": " + simulationFile +
                              " does not exist: no simulated boards until it is written";
        platform.backend = std::move(backend);
        platform.notifier = std::move(file);
        platform.simulated = true;
        return platform;
    }
    std::unique_ptr<HidBackend> backend = makeSystemHidBackend();
    if (!backend->lastError().empty())
        platform.error = "USB HID: " + backend->lastError();
#ifdef _WIN32
    auto notifier = std::make_unique<Win32DeviceChangeNotifier>();
#else
    auto notifier = std::make_unique<UdevDeviceChangeNotifier>();
#endif
    // The first problem wins: a notifier failure is reported only when the backend gave none.
    if (!notifier->active() && platform.error.empty())
        platform.error = "USB device changes: " + notifier->error();
    platform.backend = std::move(backend);
    platform.notifier = std::move(notifier);
    return platform;
}

} // namespace vk
