#pragma once
// The HID backend of a Windows machine: the HID class's device interfaces from SetupAPI, each
// asked through hid.dll, and reports read and written with overlapped I/O so that a read can
// wait a limited time.
#include "hid/HidBackend.h"

#include <string>

namespace vk {

class Win32HidBackend : public HidBackend {
public:
    Win32HidBackend() = default;
    Win32HidBackend(const Win32HidBackend&) = delete;
    Win32HidBackend& operator=(const Win32HidBackend&) = delete;

    // Lists the present interfaces sorted by path. An interface that cannot be opened even
    // without read and write access is left out; one whose reports are refused to this program
    // (a keyboard, a mouse) is listed with what can be asked without that access.
    int enumerate(std::vector<HidDeviceInfo>& devices) override;
    std::unique_ptr<HidHandle> open(const std::string& path) override;
    std::string lastError() const override { return m_lastError; }

private:
    std::string m_lastError;
};

} // namespace vk
