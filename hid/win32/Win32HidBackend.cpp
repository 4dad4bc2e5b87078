#include "hid/win32/Win32HidBackend.h"

#include "base/Win32Text.h"

#include <windows.h>

#include <setupapi.h>
// MinGW's hid.dll header declares its functions without C linkage for C++.
extern "C" {
#include <hidsdi.h>
}

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <vector>

namespace vk {
namespace {

// Longest product or serial string asked of a device, in characters: a USB string descriptor
// holds at most 126.
constexpr std::size_t kMaxStringLength = 256;
// How long a write may wait for the device to take its report.
constexpr DWORD kWriteTimeoutMs = 1000;

// A kernel handle closed with the object.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~OwnedHandle() {
        if (valid())
            CloseHandle(m_handle);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The device information set of SetupAPI, destroyed with the object.
class DeviceInfoSet {
public:
    explicit DeviceInfoSet(HDEVINFO set) : m_set(set) {}
    ~DeviceInfoSet() {
        if (valid())
            SetupDiDestroyDeviceInfoList(m_set);
    }
    DeviceInfoSet(const DeviceInfoSet&) = delete;
    DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;

    bool valid() const { return m_set != INVALID_HANDLE_VALUE; }
    HDEVINFO get() const { return m_set; }

private:
    HDEVINFO m_set;
};

HANDLE openInterface(const std::wstring& path, DWORD access, DWORD flags) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

// A string of the device through one of hid.dll's string calls, cut at kMaxStringLength and
// always terminated; false when the call fails.
bool deviceString(BOOLEAN(NTAPI* get)(HANDLE, PVOID, ULONG), HANDLE device, std::string& text) {
    wchar_t buffer[kMaxStringLength + 1] = {};
    text.clear();
    if (!get(device, buffer, static_cast<ULONG>(kMaxStringLength * sizeof(wchar_t))))
        return false;
    buffer[kMaxStringLength] = 0;
    text = utf8Text(std::wstring_view(buffer, wcsnlen(buffer, kMaxStringLength)));
    return true;
}

// The report lengths of the device's descriptor; false (caps untouched) when they cannot be had.
bool reportLengths(HANDLE device, HidCaps& caps) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!HidD_GetPreparsedData(device, &preparsed))
        return false;
    HIDP_CAPS hidCaps{};
    const bool known = HidP_GetCaps(preparsed, &hidCaps) == HIDP_STATUS_SUCCESS;
    HidD_FreePreparsedData(preparsed);
    if (!known)
        return false;
    caps.INPUTREPORTBYTELENGTH = hidCaps.InputReportByteLength;
    caps.OUTPUTREPORTBYTELENGTH = hidCaps.OutputReportByteLength;
    return true;
}

// The interface paths of the HID class's present interfaces, in the system's order. False when
// the list cannot be had, with `error` saying why.
bool interfacePaths(std::vector<std::wstring>& paths, std::string& error) {
    GUID hidClass{};
    HidD_GetHidGuid(&hidClass);
    const DeviceInfoSet set(
        SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (!set.valid()) {
        error = win32Failure("the HID devices cannot be listed", GetLastError());
        return false;
    }
    constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        if (!SetupDiEnumDeviceInterfaces(set.get(), nullptr, &hidClass, index, &data)) {
            const DWORD code = GetLastError();
            if (code == ERROR_NO_MORE_ITEMS)
                return true;
            error = win32Failure("the HID devices cannot be listed", code);
            return false;
        }
        // The size the path needs is asked first; the buffer is then made that large.
        DWORD required = 0;
        SetupDiGetDeviceInterfaceDetailW(set.get(), &data, nullptr, 0, &required, nullptr);
        if (required <= kPathOffset)
            continue; // gone in between, or nothing to read
        std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set.get(), &data, detail, required, nullptr, nullptr))
            continue;
        const std::size_t maxChars = (required - kPathOffset) / sizeof(wchar_t);
        paths.emplace_back(detail->DevicePath, wcsnlen(detail->DevicePath, maxChars));
    }
}

class Win32HidHandle : public HidHandle {
public:
    Win32HidHandle(HANDLE device, HidCaps caps)
        : m_device(device), m_readDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_writeDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_caps(caps),
          m_report(static_cast<std::size_t>(std::max(caps.INPUTREPORTBYTELENGTH, 0))) {}
    Win32HidHandle(const Win32HidHandle&) = delete;
    Win32HidHandle& operator=(const Win32HidHandle&) = delete;

    bool ready() const { return m_readDone.valid() && m_writeDone.valid(); }

    int read(uint8_t* data, std::size_t length, int timeoutMs) override {
        if (length == 0)
            return 0;
        if (m_report.empty()) {
            m_lastError = "the device sends no input reports";
            return -1;
        }
        // The system takes a buffer of the whole input report, report id first.
        OVERLAPPED overlapped{};
        overlapped.hEvent = m_readDone.get();
        ResetEvent(overlapped.hEvent);
        DWORD got = 0;
        if (!ReadFile(m_device.get(), m_report.data(), static_cast<DWORD>(m_report.size()), nullptr,
                      &overlapped)) {
            const DWORD code = GetLastError();
            if (code != ERROR_IO_PENDING) {
                m_lastError = win32Failure("the device cannot be read", code);
                return -1;
            }
            const DWORD wait = WaitForSingleObject(
                overlapped.hEvent, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
            if (wait != WAIT_OBJECT_0) {
                const DWORD waitError = wait == WAIT_FAILED ? GetLastError() : 0;
                // The read must be over before the buffer is left: cancel it and wait for the
                // cancel to complete. A report that came in the meantime is kept.
                CancelIo(m_device.get());
                if (GetOverlappedResult(m_device.get(), &overlapped, &got, TRUE))
                    return deliver(data, length, got);
                if (wait == WAIT_TIMEOUT)
                    return 0;
                m_lastError = win32Failure("the device cannot be read", waitError);
                return -1;
            }
        }
        if (!GetOverlappedResult(m_device.get(), &overlapped, &got, TRUE)) {
            m_lastError = win32Failure("the device cannot be read", GetLastError());
            return -1;
        }
        return deliver(data, length, got);
    }

    int write(const uint8_t* data, std::size_t length) override {
        const auto reportLength =
            static_cast<std::size_t>(std::max(m_caps.OUTPUTREPORTBYTELENGTH, 0));
        if (reportLength == 0) {
            m_lastError = "the device takes no output reports";
            return -1;
        }
        if (length > reportLength) {
            m_lastError = "a report of " + std::to_string(length) +
                          " bytes is longer than the device's output report of " +
                          std::to_string(reportLength) + " bytes";
            return -1;
        }
        // The system takes whole output reports: shorter data are padded with zeros.
        std::vector<uint8_t> report(reportLength, 0);
        std::copy_n(data, length, report.begin());
        OVERLAPPED overlapped{};
        overlapped.hEvent = m_writeDone.get();
        ResetEvent(overlapped.hEvent);
        DWORD written = 0;
        if (!WriteFile(m_device.get(), report.data(), static_cast<DWORD>(report.size()), nullptr,
                       &overlapped)) {
            const DWORD code = GetLastError();
            if (code != ERROR_IO_PENDING) {
                m_lastError = win32Failure("the device cannot be written", code);
                return -1;
            }
            if (WaitForSingleObject(overlapped.hEvent, kWriteTimeoutMs) != WAIT_OBJECT_0) {
                CancelIo(m_device.get());
                if (!GetOverlappedResult(m_device.get(), &overlapped, &written, TRUE)) {
                    m_lastError = "the device did not take the report within " +
                                  std::to_string(kWriteTimeoutMs) + " ms";
                    return -1;
                }
                return static_cast<int>(written);
            }
        }
        if (!GetOverlappedResult(m_device.get(), &overlapped, &written, TRUE)) {
            m_lastError = win32Failure("the device cannot be written", GetLastError());
            return -1;
        }
        return static_cast<int>(written);
    }

    int attributes(uint16_t& vendorId, uint16_t& productId) override {
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        if (!HidD_GetAttributes(m_device.get(), &attributes)) {
            m_lastError = win32Failure("the device's attributes cannot be read", GetLastError());
            return -1;
        }
        vendorId = attributes.VendorID;
        productId = attributes.ProductID;
        return 0;
    }

    int productString(std::string& text) override { return string(HidD_GetProductString, text); }
    int serialNumberString(std::string& text) override {
        return string(HidD_GetSerialNumberString, text);
    }

    int capabilities(HidCaps& caps) override {
        caps = m_caps;
        return 0;
    }

    std::string lastError() const override { return m_lastError; }

private:
    int deliver(uint8_t* data, std::size_t length, DWORD got) {
        const std::size_t stored = std::min<std::size_t>({got, length, m_report.size()});
        std::copy_n(m_report.begin(), stored, data);
        return static_cast<int>(stored);
    }

    int string(BOOLEAN(NTAPI* get)(HANDLE, PVOID, ULONG), std::string& text) {
        if (!deviceString(get, m_device.get(), text)) {
            m_lastError = win32Failure("the device's string cannot be read", GetLastError());
            return -1;
        }
        return text.empty() ? -1 : 0;
    }

    OwnedHandle m_device;
    OwnedHandle m_readDone;
    OwnedHandle m_writeDone;
    HidCaps m_caps;
    std::vector<uint8_t> m_report; // one input report, as the system gives it
    std::string m_lastError;
};

} // namespace

int Win32HidBackend::enumerate(std::vector<HidDeviceInfo>& devices) {
    devices.clear();
    std::vector<std::wstring> paths;
    if (!interfacePaths(paths, m_lastError))
        return -1;
    for (const std::wstring& path : paths) {
        // No read or write access: the attributes and strings of a keyboard or a mouse, whose
        // reports the system keeps to itself, can be had all the same.
        const OwnedHandle device(openInterface(path, 0, 0));
        if (!device.valid())
            continue;
        HidDeviceInfo info;
        info.path = utf8Text(path);
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        if (HidD_GetAttributes(device.get(), &attributes)) {
            info.vendorId = attributes.VendorID;
            info.productId = attributes.ProductID;
        }
        deviceString(HidD_GetProductString, device.get(), info.product);
        deviceString(HidD_GetSerialNumberString, device.get(), info.serial);
        reportLengths(device.get(), info.caps);
        devices.push_back(std::move(info));
    }
    std::sort(devices.begin(), devices.end(),
              [](const HidDeviceInfo& a, const HidDeviceInfo& b) { return a.path < b.path; });
    return static_cast<int>(devices.size());
}

std::unique_ptr<HidHandle> Win32HidBackend::open(const std::string& path) {
    const std::wstring widePath = wideText(path);
    if (widePath.empty()) {
        m_lastError = "the device cannot be opened: \"" + path + "\" is not a device path";
        return nullptr;
    }
    const HANDLE device =
        openInterface(widePath, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
    if (device == INVALID_HANDLE_VALUE) {
        m_lastError = win32Failure("the device cannot be opened", GetLastError());
        return nullptr;
    }
    HidCaps caps;
    reportLengths(device, caps);
    auto handle = std::make_unique<Win32HidHandle>(device, caps);
    if (!handle->ready()) {
        m_lastError = win32Failure("the device cannot be opened", GetLastError());
        return nullptr;
    }
    return handle;
}

} // namespace vk
