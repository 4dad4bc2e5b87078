#pragma once
// The platform's HID interfaces behind one small interface: the hidapi backend on a real machine,
// the simulated one for tests and users without a board. Every call states its result the same
// way: a count of bytes (or devices), 0 where a time-out can happen and none did, -1 for an error
// whose text lastError() keeps.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vk {

// Bytes of a report when the device does not tell: the report id byte and eight data bytes.
inline constexpr int32_t kDefaultReportLength = 9;

// Report lengths count the report id byte, which comes first even for a device without report
// ids (it is then 0).
struct HidCaps {
    int32_t INPUTREPORTBYTELENGTH = kDefaultReportLength;
    int32_t OUTPUTREPORTBYTELENGTH = kDefaultReportLength;
};

struct HidDeviceInfo {
    std::string path; // stable key of the interface while it is present
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string product; // UTF-8
    std::string serial;  // UTF-8; empty when the device has none
    HidCaps caps;
};

// One open device. A handle is used by one thread at a time; two handles of the same device may
// be used by two threads at once (one reads while the other writes).
class HidHandle {
public:
    virtual ~HidHandle() = default; // closes the device

    // Reads one input report into data[0..length): byte 0 is the report id (0 for a device
    // without report ids), the report's data follow; a longer report is cut at length. Waits at
    // most timeoutMs. Returns the bytes stored, 0 when no report came in time, -1 on an error
    // (the device has gone).
    virtual int read(uint8_t* data, std::size_t length, int timeoutMs) = 0;

    // Writes one output report: data[0] is the report id (0 for a device without report ids).
    // Returns the bytes written, report id byte included, or -1 on an error.
    virtual int write(const uint8_t* data, std::size_t length) = 0;

    // Vendor and product id of the open device. Returns 0, or -1 when they cannot be read.
    virtual int attributes(uint16_t& vendorId, uint16_t& productId) = 0;

    // Product and serial number string in UTF-8. Return 0, or -1 when the device has no such
    // string or it cannot be read (text is then empty).
    virtual int productString(std::string& text) = 0;
    virtual int serialNumberString(std::string& text) = 0;

    // Report lengths from the device's report descriptor. Returns 0, or -1 when the descriptor
    // cannot be had (caps then holds the defaults).
    virtual int capabilities(HidCaps& caps) = 0;

    // Text of the last error of this handle.
    virtual std::string lastError() const = 0;
};

// Called on the thread that owns the backend (the GUI thread), except where a handle says so.
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Fills devices with the present HID interfaces in a stable order. Returns their count, or
    // -1 when the list cannot be had (devices is then empty).
    virtual int enumerate(std::vector<HidDeviceInfo>& devices) = 0;

    // Opens an interface for reading and writing; nullptr on failure, lastError() tells why.
    virtual std::unique_ptr<HidHandle> open(const std::string& path) = 0;

    // Text of the last failed enumerate or open.
    virtual std::string lastError() const = 0;
};

} // namespace vk
