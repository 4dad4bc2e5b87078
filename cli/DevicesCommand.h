#pragma once
// "velmarko devices" of the Qt build: the entries of the window's device list, for scripts and
// for finding the N of "--usb N", from the same HID platform as the window's.
//
//   velmarko devices [--format FILE] [--json]
#include "cli/DeviceListCommand.h"
#include "params/EnvironmentLookup.h"

#include <ostream>
#include <string>
#include <vector>

namespace vk {

// args are the arguments after "devices". Scans the USB HID devices (the virtual boards of
// VELMARKO_HID_SIM when the environment names a file) and prints the device list's entries as
// runDeviceListCommand says. Returns 0 when the list was printed, 2 for a usage error or a file
// that cannot be read. Makes a QCoreApplication for the run when none exists.
int runDevicesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runDevicesCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                      std::ostream& out, std::ostream& err);

} // namespace vk
