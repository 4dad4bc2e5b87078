#pragma once
// The body of "velmarko devices", which needs no event loop: the options, the format file whose
// ids filter the list, and the list as text or JSON. Where the devices come from is given: the
// Qt build's HID platform (with the simulated boards of VELMARKO_HID_SIM), or the machine's own
// backend in a build without Qt.
//
//   velmarko devices [--format FILE] [--json]
#include "device/DeviceList.h"
#include "params/EnvironmentLookup.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vk {

// What a scan of the USB devices gave.
struct UsbDeviceScan {
    DeviceList list;
    bool simulated = false; // the devices are the simulated boards of VELMARKO_HID_SIM
    // Why the devices' source does not work fully, or not at all; empty when it works.
    std::string problem;
    // The problem is the user's file of simulated boards, which cannot be used.
    bool fileProblem = false;
};

// Scans with the format file's ids as the filter (0: any).
using UsbDeviceScanner = std::function<UsbDeviceScan(int32_t VELMARKODEV, int32_t VELMARKOPROD)>;

// args are the arguments after "devices". Prints the device list's entries as the window builds
// them with FILE loaded: the USB boards FILE's ids let in (all without FILE), then "Tcp
// connection". A problem of the scan goes to err; with no USB board a hint goes to err too.
// Returns 0 when the list was printed, 2 for a usage error, a format file that cannot be read or
// a file of simulated boards that cannot be used.
int runDeviceListCommand(const std::vector<std::string>& args, const UsbDeviceScanner& scan,
                         std::ostream& out, std::ostream& err);

// "velmarko devices" of a build without Qt: the machine's own devices. VELMARKO_HID_SIM is
// not followed there (the simulated boards' file needs Qt): err says so and the machine's
// devices are listed.
int runMachineDevicesCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                             std::ostream& out, std::ostream& err);

// What to check when the list holds no USB board, without a line end: the system's set-up of
// the board (on Linux the kernel quirk and the udev rule), or for virtual boards the file that
// lists them.
std::string noUsbBoardHint(bool simulated);

} // namespace vk
