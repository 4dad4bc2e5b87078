// The watcher of the device-change broadcast: it starts and stops cleanly, again and again, says
// why when its window cannot be set up, and reports arrivals and removals of device interfaces
// on its own thread. The broadcast is sent to its window as the system sends it.
#include "hid/win32/Win32DeviceChangeWatcher.h"

#include <windows.h>

#include <dbt.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

std::string className(const char* name) {
    return std::string("vk-test-") + name + "-" + std::to_string(GetCurrentProcessId());
}

HWND watcherWindow(const std::string& windowClass) {
    const std::wstring wide(windowClass.begin(), windowClass.end());
    return FindWindowExW(HWND_MESSAGE, nullptr, wide.c_str(), nullptr);
}

TEST(Win32DeviceChangeWatcher, StartsAndStopsAgainAndAgain) {
    const std::string windowClass = className("restart");
    std::atomic<int> changes{0};
    vk::Win32DeviceChangeWatcher watcher([&changes] { ++changes; }, windowClass);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(watcher.start(), "");
        EXPECT_TRUE(watcher.running());
        EXPECT_EQ(watcher.start(), "") << "a running watcher starts no second thread";
        EXPECT_NE(watcherWindow(windowClass), nullptr);
        watcher.stop();
        EXPECT_FALSE(watcher.running());
        EXPECT_EQ(watcherWindow(windowClass), nullptr) << "the window goes with the thread";
        watcher.stop();
    }
    EXPECT_EQ(changes, 0);
    // Without a name of its own, each watcher makes up one that no other watcher has.
    vk::Win32DeviceChangeWatcher first([] {});
    vk::Win32DeviceChangeWatcher second([] {});
    EXPECT_EQ(first.start(), "");
    EXPECT_EQ(second.start(), "");
}

TEST(Win32DeviceChangeWatcher, AWindowThatCannotBeSetUpIsToldWithTheSystemsText) {
    const std::string windowClass = className("taken");
    vk::Win32DeviceChangeWatcher owner([] {}, windowClass);
    ASSERT_EQ(owner.start(), "");
    vk::Win32DeviceChangeWatcher second([] {}, windowClass);
    const std::string error = second.start();
    const std::string prefix = "the device-change window class cannot be registered: ";
    ASSERT_GT(error.size(), prefix.size()) << error;
    EXPECT_EQ(error.substr(0, prefix.size()), prefix);
    EXPECT_FALSE(second.running());
    // The name is free again once its owner stops.
    owner.stop();
    EXPECT_EQ(second.start(), "");
}

TEST(Win32DeviceChangeWatcher, ReportsArrivalsAndRemovalsOnItsOwnThread) {
    const std::string windowClass = className("changes");
    std::atomic<int> changes{0};
    std::atomic<DWORD> reportingThread{0};
    vk::Win32DeviceChangeWatcher watcher(
        [&] {
            reportingThread = GetCurrentThreadId();
            ++changes;
        },
        windowClass);
    ASSERT_EQ(watcher.start(), "");
    const HWND window = watcherWindow(windowClass);
    ASSERT_NE(window, nullptr);

    DEV_BROADCAST_DEVICEINTERFACE_W device{};
    device.dbcc_size = sizeof device;
    device.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    DEV_BROADCAST_HDR volume{};
    volume.dbch_size = sizeof volume;
    volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
    struct Case {
        WPARAM event;
        const void* data;
        int changesAfter;
    };
    const Case cases[] = {
        {DBT_DEVICEARRIVAL, &device, 1},     {DBT_DEVICEREMOVECOMPLETE, &device, 2},
        {DBT_DEVICEQUERYREMOVE, &device, 2}, // not gone yet
        {DBT_DEVNODES_CHANGED, nullptr, 2},  // says nothing of an interface
        {DBT_DEVICEARRIVAL, &volume, 2},     // not a device interface
        {DBT_DEVICEARRIVAL, nullptr, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.event);
        // Returns once the watcher's thread has handled the message.
        EXPECT_EQ(
            SendMessageW(window, WM_DEVICECHANGE, test.event, reinterpret_cast<LPARAM>(test.data)),
            TRUE);
        EXPECT_EQ(changes, test.changesAfter);
    }
    EXPECT_NE(reportingThread, 0u);
    EXPECT_NE(reportingThread, GetCurrentThreadId());
    watcher.stop();
    EXPECT_EQ(changes, 2);
}

} // namespace
