#pragma once
// The system's broadcast of HID interfaces coming and going, received by a message-only window
// on a thread of its own. The callback runs on that thread, once per arrival or removal.
#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace vk {

class Win32DeviceChangeWatcher {
public:
    // `windowClass` names the window's class (UTF-8); empty: a name of this watcher's own.
    explicit Win32DeviceChangeWatcher(std::function<void()> onChange, std::string windowClass = {});
    // Stops the thread.
    ~Win32DeviceChangeWatcher();
    Win32DeviceChangeWatcher(const Win32DeviceChangeWatcher&) = delete;
    Win32DeviceChangeWatcher& operator=(const Win32DeviceChangeWatcher&) = delete;

    // Starts the thread and returns once its window receives the broadcast: "" then, else the
    // system's text of what failed (the thread has ended). Starting a running watcher does
    // nothing.
    std::string start();
    // Ends the thread and waits for it; no callback runs afterwards. From any thread but the
    // watcher's own; stopping a stopped watcher does nothing.
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    // The thread: tells `started` "" once its window receives the broadcast, or what failed.
    void run(std::promise<std::string> started);

    std::function<void()> m_onChange;
    std::string m_windowClass;
    std::thread m_thread;
    std::atomic<void*> m_window{nullptr};     // the thread's window while it runs
    std::atomic<unsigned long> m_threadId{0}; // the thread's id while it runs
};

} // namespace vk
