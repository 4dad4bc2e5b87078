/*
 * Runs a message-only window on a thread of its own, registered for HID interface arrivals and
 * removals, and calls the stored callback from that window's procedure. start() launches run() and
 * blocks on a promise until run() reports success or a failure text. stop() asks the window, or
 * else the thread, to end its message loop and joins.
 */
#include "hid/win32/Win32DeviceChangeWatcher.h"

#include "base/Win32Text.h"

#include <windows.h>

#include <dbt.h>
// MinGW's hid.dll header declares its functions without C linkage for C++.
extern "C" {
#include <hidsdi.h>
}

namespace vk {
namespace {

// Asks the thread's window to end its message loop.
constexpr UINT kStopMessage = WM_APP + 1;

// A process-wide counter keeps default class names apart within one process; the first watcher
// gets suffix -1, the second -2.
std::string ownClassName() {
    static std::atomic<unsigned> serial{0};
    return "VelmarkoDeviceChangeWatcher-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++serial);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE arrives before any device-change message, so storing lpCreateParams (the address
    // of m_onChange) here lets later messages find the callback.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == kStopMessage) {
        // PostQuitMessage makes GetMessageW in run() return 0, ending the loop so that the cleanup
        // after it runs on this thread.
        PostQuitMessage(0);
        return 0;
    } else if (message == WM_DEVICECHANGE) {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        const auto* onChange = reinterpret_cast<const std::function<void()>*>(
            GetWindowLongPtrW(window, GWLP_USERDATA));
        // Only completed arrivals and removals of device interfaces reach the callback; other
        // events, a null header, or a missing or empty function are ignored.
        if ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && header &&
            header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE && onChange && *onChange)
            (*onChange)();
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

Win32DeviceChangeWatcher::Win32DeviceChangeWatcher(std::function<void()> onChange,
                                                   std::string windowClass)
    : m_onChange(std::move(onChange)),
      m_windowClass(windowClass.empty() ? ownClassName() : std::move(windowClass)) {}

Win32DeviceChangeWatcher::~Win32DeviceChangeWatcher() {
    stop();
}

std::string Win32DeviceChangeWatcher::start() {
    if (running())
        return {};
    std::promise<std::string> started;
    std::future<std::string> outcome = started.get_future();
    m_thread = std::thread(&Win32DeviceChangeWatcher::run, this, std::move(started));
    // Blocks until run() sets the promise; on success m_window and m_threadId are already stored,
    // so a later stop() can reach the thread.
    std::string error = outcome.get();
    if (!error.empty())
        m_thread.join();
    return error;
}

void Win32DeviceChangeWatcher::stop() {
    if (!running())
        return;
    const auto window = static_cast<HWND>(m_window.load());
    // If the message cannot be posted to the window, a WM_QUIT in the thread's queue still makes
    // GetMessageW return 0.
    if (!PostMessageW(window, kStopMessage, 0, 0))
        PostThreadMessageW(m_threadId.load(), WM_QUIT, 0, 0);
    m_thread.join();
}

void Win32DeviceChangeWatcher::run(std::promise<std::string> started) {
    const auto fail = [&started](const char* what, DWORD code) {
        started.set_value(win32Failure(what, code));
    };
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring className = wideText(m_windowClass);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className.c_str();
    if (!RegisterClassExW(&windowClass))
        return fail("the device-change window class cannot be registered", GetLastError());
    // HWND_MESSAGE makes a message-only window; &m_onChange becomes the creation parameter that
    // WM_NCCREATE stores.
    const HWND window = CreateWindowExW(0, className.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, instance, &m_onChange);
    if (!window) {
        const DWORD code = GetLastError();
        UnregisterClassW(className.c_str(), instance);
        return fail("the device-change window cannot be created", code);
    }
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    HidD_GetHidGuid(&filter.dbcc_classguid);
    const HDEVNOTIFY registration =
        RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!registration) {
        const DWORD code = GetLastError();
        DestroyWindow(window);
        UnregisterClassW(className.c_str(), instance);
        return fail("the HID device changes cannot be received", code);
    }
    m_window = window;
    m_threadId = GetCurrentThreadId();
    started.set_value(std::string());

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    UnregisterDeviceNotification(registration);
    DestroyWindow(window);
    UnregisterClassW(className.c_str(), instance);
    m_window = nullptr;
    m_threadId = 0;
}

} // namespace vk
