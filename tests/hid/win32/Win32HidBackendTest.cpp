// The hid.dll backend on this machine, which may offer no HID interface at all. The reads and
// writes of a handle run against the client end of an overlapped message pipe, which takes and
// gives whole messages as a HID interface takes and gives reports, and keeps a read waiting until
// the other end writes.
#include "hid/win32/Win32HidBackend.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

TEST(Win32HidBackend, EnumeratesWhateverIsPresentSortedByPath) {
    vk::Win32HidBackend backend;
    std::vector<vk::HidDeviceInfo> devices(3); // whatever was there before is replaced
    const int count = backend.enumerate(devices);
    ASSERT_GE(count, 0) << backend.lastError();
    EXPECT_EQ(static_cast<std::size_t>(count), devices.size());
    for (const vk::HidDeviceInfo& device : devices)
        EXPECT_FALSE(device.path.empty());
    EXPECT_TRUE(std::is_sorted(
        devices.begin(), devices.end(),
        [](const vk::HidDeviceInfo& a, const vk::HidDeviceInfo& b) { return a.path < b.path; }));
}

// Each listed interface that opens for reading and writing tells what the list said of it, and
// a read of it waits its time without an error (a mouse or a keyboard sends no report here).
TEST(Win32HidBackend, AnOpenInterfaceAgreesWithTheList) {
    vk::Win32HidBackend backend;
    std::vector<vk::HidDeviceInfo> devices;
    ASSERT_GE(backend.enumerate(devices), 0) << backend.lastError();
    for (const vk::HidDeviceInfo& device : devices) {
        SCOPED_TRACE(device.path);
        const std::unique_ptr<vk::HidHandle> handle = backend.open(device.path);
        if (!handle)
            continue; // the system keeps its reports to itself
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        ASSERT_EQ(handle->attributes(vendorId, productId), 0) << handle->lastError();
        EXPECT_EQ(vendorId, device.vendorId);
        EXPECT_EQ(productId, device.productId);
        std::string product;
        EXPECT_EQ(handle->productString(product), device.product.empty() ? -1 : 0);
        EXPECT_EQ(product, device.product);
        vk::HidCaps caps;
        ASSERT_EQ(handle->capabilities(caps), 0);
        EXPECT_EQ(caps.INPUTREPORTBYTELENGTH, device.caps.INPUTREPORTBYTELENGTH);
        EXPECT_EQ(caps.OUTPUTREPORTBYTELENGTH, device.caps.OUTPUTREPORTBYTELENGTH);
        std::vector<uint8_t> report(static_cast<std::size_t>(caps.INPUTREPORTBYTELENGTH) + 1);
        EXPECT_GE(handle->read(report.data(), report.size(), 10), 0) << handle->lastError();
    }
}

TEST(Win32HidBackend, OpenOfAPathWithoutDeviceFailsWithTheSystemsText) {
    const std::string prefix = "the device cannot be opened: ";
    for (const std::string& path :
         {std::string("\\\\?\\hid#vid_04d8&pid_0042#no-such-interface#{00000000}"),
          std::string("C:\\no such folder\\no such device"), std::string(),
          std::string("\xff\xfe")}) {
        SCOPED_TRACE(path);
        vk::Win32HidBackend backend;
        EXPECT_EQ(backend.open(path), nullptr);
        const std::string error = backend.lastError();
        ASSERT_GT(error.size(), prefix.size()) << error;
        EXPECT_EQ(error.substr(0, prefix.size()), prefix);
        EXPECT_EQ(error.find("system error"), std::string::npos) << "no message: " << error;
    }
}

// The server end of a message pipe that the backend opens as its device.
class PipeDevice : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = "\\\\.\\pipe\\vk-win32-hid-test-" + std::to_string(GetCurrentProcessId());
        const std::wstring wide(m_path.begin(), m_path.end());
        m_server = CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_DUPLEX,
                                    PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096,
                                    4096, 0, nullptr);
        ASSERT_NE(m_server, INVALID_HANDLE_VALUE) << GetLastError();
        m_handle = m_backend.open(m_path);
        ASSERT_NE(m_handle, nullptr) << m_backend.lastError();
    }
    void TearDown() override {
        m_handle.reset();
        if (m_server != INVALID_HANDLE_VALUE)
            CloseHandle(m_server);
    }

    void send(const std::vector<uint8_t>& report) {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(m_server, report.data(), static_cast<DWORD>(report.size()), &written,
                              nullptr));
        ASSERT_EQ(written, report.size());
    }
    std::vector<uint8_t> receive() {
        std::vector<uint8_t> report(64);
        DWORD got = 0;
        if (!ReadFile(m_server, report.data(), static_cast<DWORD>(report.size()), &got, nullptr))
            return {};
        report.resize(got);
        return report;
    }

    vk::Win32HidBackend m_backend;
    std::string m_path;
    HANDLE m_server = INVALID_HANDLE_VALUE;
    std::unique_ptr<vk::HidHandle> m_handle;
};

TEST_F(PipeDevice, AReadWaitsItsTimeThenTakesTheNextReportWhole) {
    // Without a report descriptor the lengths are the defaults: nine bytes each way.
    vk::HidCaps caps;
    caps.INPUTREPORTBYTELENGTH = 0;
    ASSERT_EQ(m_handle->capabilities(caps), 0);
    EXPECT_EQ(caps.INPUTREPORTBYTELENGTH, vk::kDefaultReportLength);
    EXPECT_EQ(caps.OUTPUTREPORTBYTELENGTH, vk::kDefaultReportLength);

    std::array<uint8_t, 9> data{};
    data.fill(0xEE);
    // Nothing comes: 0, and the cancelled read leaves the caller's buffer alone.
    EXPECT_EQ(m_handle->read(data.data(), data.size(), 30), 0) << m_handle->lastError();
    EXPECT_EQ(data, (std::array<uint8_t, 9>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(m_handle->read(data.data(), data.size(), 0), 0);

    // The reports after the time-outs arrive whole and in order; a short buffer gets the start.
    send({0, 1, 2, 3, 4, 5, 6, 7, 8});
    send({0, 9, 8, 7, 6, 5, 4, 3, 2});
    ASSERT_EQ(m_handle->read(data.data(), data.size(), 1000), 9) << m_handle->lastError();
    EXPECT_EQ(data, (std::array<uint8_t, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    std::array<uint8_t, 4> head{};
    ASSERT_EQ(m_handle->read(head.data(), head.size(), 1000), 4);
    EXPECT_EQ(head, (std::array<uint8_t, 4>{0, 9, 8, 7}));
    EXPECT_EQ(m_handle->read(head.data(), 0, 1000), 0);
}

TEST_F(PipeDevice, AWriteSendsAWholeOutputReport) {
    const std::array<uint8_t, 9> full{0, 0x12, 0x34, 0, 0, 0, 0, 0, 0x78};
    EXPECT_EQ(m_handle->write(full.data(), full.size()), 9) << m_handle->lastError();
    EXPECT_EQ(receive(), std::vector<uint8_t>(full.begin(), full.end()));

    // Shorter data go out padded with zeros.
    const std::array<uint8_t, 3> shorter{2, 0xAB, 0xCD};
    EXPECT_EQ(m_handle->write(shorter.data(), shorter.size()), 9) << m_handle->lastError();
    EXPECT_EQ(receive(), (std::vector<uint8_t>{2, 0xAB, 0xCD, 0, 0, 0, 0, 0, 0}));

    // Longer data would lose bytes: refused, nothing sent.
    const std::array<uint8_t, 10> longer{};
    EXPECT_EQ(m_handle->write(longer.data(), longer.size()), -1);
    EXPECT_NE(m_handle->lastError().find("longer than the device's output report of 9 bytes"),
              std::string::npos)
        << m_handle->lastError();
}

TEST_F(PipeDevice, AGoneDeviceIsAnErrorWithTheSystemsText) {
    CloseHandle(m_server);
    m_server = INVALID_HANDLE_VALUE;
    std::array<uint8_t, 9> data{};
    EXPECT_EQ(m_handle->read(data.data(), data.size(), 1000), -1);
    EXPECT_EQ(m_handle->lastError().rfind("the device cannot be read: ", 0), 0u)
        << m_handle->lastError();
    EXPECT_EQ(m_handle->write(data.data(), data.size()), -1);
    EXPECT_EQ(m_handle->lastError().rfind("the device cannot be written: ", 0), 0u)
        << m_handle->lastError();
}

} // namespace
