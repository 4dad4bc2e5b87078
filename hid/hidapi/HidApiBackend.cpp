/*
 * Provides the HID backend on hidapi. enumerate copies hidapi's device list into HidDeviceInfo
 * records and adds report lengths read from each hidraw node's sysfs report descriptor. open wraps
 * a hid_device in an HidApiHandle, which closes it when destroyed. The handle reads that layout
 * once when it is built and uses it to answer capabilities. When the descriptor numbers no
 * reports, it also puts a 0 report id byte before each report it reads, so callers see the id byte
 * first either way. Failures leave text in lastError, taken from hid_error or from a fixed
 * fallback.
 */
#include "hid/hidapi/HidApiBackend.h"

#include "hid/hidapi/HidReportDescriptor.h"

#include <hidapi/hidapi.h>

#include <fstream>
#include <vector>

namespace vk {
namespace {

// Longest product or serial string asked of a device, in characters.
constexpr std::size_t kMaxStringLength = 256;

// hidapi gives strings as wchar_t, which is UTF-32 on Linux.
std::string toUtf8(const wchar_t* text) {
    // Encodes one code point at a time, and values above U+10FFFF and surrogates become U+FFFD.
    // For U+00E9, c >> 6 is 3, which gives 0xC3, and c & 0x3F is 0x29, which gives 0xA9. A null
    // pointer gives an empty string.
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text) {
        auto c = static_cast<uint32_t>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string errorText(hid_device* device, const char* fallback) {
    const wchar_t* text = hid_error(device);
    std::string message = toUtf8(text);
    // An empty or missing hidapi message gives the fallback, so a failure here never leaves
    // lastError empty.
    return message.empty() ? fallback : message;
}

class HidApiHandle : public HidHandle {
public:
    HidApiHandle(hid_device* device, std::string path)
        : m_device(device), m_path(std::move(path)), m_layout(hidrawReportLayout(m_path)) {}
    ~HidApiHandle() override { hid_close(m_device); }
    HidApiHandle(const HidApiHandle&) = delete;
    HidApiHandle& operator=(const HidApiHandle&) = delete;

    int read(uint8_t* data, std::size_t length, int timeoutMs) override {
        if (length == 0)
            return 0;
        // hidraw gives a report without report id as its bare data; put the 0 id in front.
        const std::size_t skip = m_layout.usesReportIds ? 0 : 1;
        // Without report ids, a buffer of one byte can hold only the id, so it is filled without
        // asking the device.
        if (length <= skip) {
            data[0] = 0;
            return 1;
        }
        // With no ids and a length of 65, the device is asked for 64 bytes into data + 1, and 8
        // bytes read return 9.
        const int got = hid_read_timeout(m_device, data + skip, length - skip, timeoutMs);
        if (got < 0) {
            m_lastError = errorText(m_device, "the device cannot be read");
            return -1;
        }
        if (got == 0)
            return 0;
        if (skip)
            data[0] = 0;
        return got + static_cast<int>(skip);
    }

    int write(const uint8_t* data, std::size_t length) override {
        // The bytes go to hidapi unchanged, so the caller puts the report id, or 0, in data[0].
        const int written = hid_write(m_device, data, length);
        if (written < 0)
            m_lastError = errorText(m_device, "the device cannot be written");
        return written;
    }

    int attributes(uint16_t& vendorId, uint16_t& productId) override {
        const hid_device_info* info = hid_get_device_info(m_device);
        if (!info) {
            m_lastError = errorText(m_device, "the device's attributes cannot be read");
            return -1;
        }
        vendorId = info->vendor_id;
        productId = info->product_id;
        return 0;
    }

    int productString(std::string& text) override {
        return deviceString(hid_get_product_string, text);
    }
    int serialNumberString(std::string& text) override {
        return deviceString(hid_get_serial_number_string, text);
    }

    int capabilities(HidCaps& caps) override {
        caps = m_layout.caps;
        return 0;
    }

    std::string lastError() const override { return m_lastError; }

private:
    // The buffer has one element more than hidapi is told, and that element is zeroed, so the text
    // ends even when hidapi fills the whole space. An empty string counts as a failure but leaves
    // lastError as it was.
    int deviceString(int (*get)(hid_device*, wchar_t*, size_t), std::string& text) {
        wchar_t buffer[kMaxStringLength + 1] = {};
        text.clear();
        if (get(m_device, buffer, kMaxStringLength) < 0) {
            m_lastError = errorText(m_device, "the device's string cannot be read");
            return -1;
        }
        buffer[kMaxStringLength] = 0;
        text = toUtf8(buffer);
        return text.empty() ? -1 : 0;
    }

    hid_device* m_device;
    std::string m_path;
    // Built from m_path in the initializer list, which works because m_path is declared, and so
    // initialized, first.
    ReportLayout m_layout;
    std::string m_lastError;
};

} // namespace

// Only the last path component is used, and only if it starts with "hidraw" and holds no "..". For
// example, "/dev/hidraw3" reads /sys/class/hidraw/hidraw3/device/report_descriptor. A missing file
// or a descriptor the parser rejects gives the defaults.
ReportLayout hidrawReportLayout(const std::string& path) {
    ReportLayout fallback;
    const std::size_t slash = path.rfind('/');
    const std::string node = slash == std::string::npos ? path : path.substr(slash + 1);
    if (node.rfind("hidraw", 0) != 0 || node.find("..") != std::string::npos)
        return fallback;
    std::ifstream file("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
    if (!file)
        return fallback;
    // A report descriptor holds at most 4096 bytes.
    std::vector<uint8_t> bytes(4096);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A shorter file leaves gcount below 4096, so the vector is cut to the bytes actually read.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    const std::optional<ReportLayout> layout =
        reportLayoutFromDescriptor(bytes.data(), bytes.size());
    return layout ? *layout : fallback;
}

HidApiBackend::HidApiBackend() {
    if (hid_init() != 0)
        m_lastError = errorText(nullptr, "hidapi cannot start");
}

HidApiBackend::~HidApiBackend() {
    hid_exit();
}

int HidApiBackend::enumerate(std::vector<HidDeviceInfo>& devices) {
    devices.clear();
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* at = list; at; at = at->next) {
        HidDeviceInfo info;
        info.path = at->path ? at->path : "";
        info.vendorId = at->vendor_id;
        info.productId = at->product_id;
        info.product = toUtf8(at->product_string);
        info.serial = toUtf8(at->serial_number);
        // Each entry reads its node's descriptor from sysfs again.
        info.caps = hidrawReportLayout(info.path).caps;
        devices.push_back(std::move(info));
    }
    // The list is freed only after every field has been copied out of it.
    hid_free_enumeration(list);
    // hidapi gives no list and no device alike as an empty list.
    return static_cast<int>(devices.size());
}

std::unique_ptr<HidHandle> HidApiBackend::open(const std::string& path) {
    hid_device* device = hid_open_path(path.c_str());
    if (!device) {
        m_lastError = errorText(nullptr, "the device cannot be opened");
        return nullptr;
    }
    return std::make_unique<HidApiHandle>(device, path);
}

} // namespace vk
