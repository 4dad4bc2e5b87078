#pragma once
// The log file as the system holds it open: appended to line by line, its size, whether its
// name still leads to it, and a lock between the programs that log to one file. One
// implementation per system.
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

class LogFileHandle {
public:
    LogFileHandle() = default;
    ~LogFileHandle() { close(); }
    LogFileHandle(const LogFileHandle&) = delete;
    LogFileHandle& operator=(const LogFileHandle&) = delete;

    // Opens `path` for appending, creating it when missing, so that other programs may read,
    // write, rename and delete it meanwhile. False with the reason in `error` when it cannot;
    // `notAFile` is then set when the name leads to no regular file (a FIFO, a device, a
    // socket), which is never opened for writing.
    bool open(const std::string& path, std::string& error, bool& notAFile);
    void close();

    // True when the open file is a regular file with content that `size` more bytes would take
    // past `limit`. A device or a pipe under the log's name is never moved.
    bool wouldPass(std::size_t size, std::uintmax_t limit) const;
    // True while `path` names the file that is open.
    bool stillAt(const std::string& path) const;

    // Waits for the lock that programs logging to this file take to move it; false when the
    // file cannot be locked (the move goes on without it).
    bool lock();
    void unlock();

    // Appends `data` at the end of the file in one write. False with the reason in `error`.
    bool append(std::string_view data, std::string& error);

private:
    // A file descriptor, or a Windows handle; -1 when closed.
    std::intptr_t m_handle = -1;
};

} // namespace vk
