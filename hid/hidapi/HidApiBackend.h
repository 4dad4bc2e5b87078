#pragma once
// The HID backend of a Linux machine: hidapi over the kernel's hidraw nodes. Report lengths come
// from the report descriptor that sysfs shows for each node.
#include "hid/HidBackend.h"
#include "hid/hidapi/HidReportDescriptor.h"

#include <string>

namespace vk {

class HidApiBackend : public HidBackend {
public:
    HidApiBackend();
    ~HidApiBackend() override;
    HidApiBackend(const HidApiBackend&) = delete;
    HidApiBackend& operator=(const HidApiBackend&) = delete;

    int enumerate(std::vector<HidDeviceInfo>& devices) override;
    std::unique_ptr<HidHandle> open(const std::string& path) override;
    std::string lastError() const override { return m_lastError; }

private:
    std::string m_lastError;
};

// The report layout of a hidraw node ("/dev/hidraw3") from its descriptor in sysfs; the defaults
// (an 8-byte report without report id each way) when it cannot be read or understood.
ReportLayout hidrawReportLayout(const std::string& path);

} // namespace vk
