#pragma once
// "velmarko devices": the entries of the window's device list, for scripts and for finding the
// N of "--usb N".
//
//   velmarko devices [--format FILE] [--json]
#include "params/EnvironmentLookup.h"

#include <ostream>
#include <string>
#include <vector>

namespace vk {

// args are the arguments after "devices". Scans the USB HID devices (the virtual boards of
// VELMARKO_HID_SIM when the environment names a file) and prints the device list's entries as
// the window builds them with FILE loaded: the USB boards FILE's ids let in (all without
// FILE), then "Tcp connection". With no USB board a hint goes to err. Returns 0 when the list
// was printed, 2 for a usage error or a file that cannot be read. Makes a QCoreApplication for
// the run when none exists.
int runDevicesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runDevicesCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                      std::ostream& out, std::ostream& err);

// What to check when the list holds no USB board, without a line end: the kernel quirk and the
// udev rule, or for virtual boards the file that lists them.
std::string noUsbBoardHint(bool simulated);

} // namespace vk
