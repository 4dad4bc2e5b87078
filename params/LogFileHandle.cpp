#include "params/LogFileHandle.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

bool LogFileHandle::open(const std::string& path, std::string& error) {
    close();
    errno = 0;
    m_handle = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_handle < 0)
        error = std::strerror(errno);
    return m_handle >= 0;
}

void LogFileHandle::close() {
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
    m_handle = -1;
}

bool LogFileHandle::wouldPass(std::size_t size, std::uintmax_t limit) const {
    struct stat open {};
    if (m_handle < 0 || ::fstat(static_cast<int>(m_handle), &open) != 0 || !S_ISREG(open.st_mode) ||
        open.st_size <= 0)
        return false;
    return static_cast<std::uintmax_t>(open.st_size) + size > limit;
}

bool LogFileHandle::stillAt(const std::string& path) const {
    struct stat named {};
    struct stat open {};
    return m_handle >= 0 && ::stat(path.c_str(), &named) == 0 &&
           ::fstat(static_cast<int>(m_handle), &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

bool LogFileHandle::lock() {
    return m_handle >= 0 && ::flock(static_cast<int>(m_handle), LOCK_EX) == 0;
}

void LogFileHandle::unlock() {
    ::flock(static_cast<int>(m_handle), LOCK_UN);
}

bool LogFileHandle::append(std::string_view data, std::string& error) {
    const char* next = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(static_cast<int>(m_handle), next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = std::strerror(written < 0 ? errno : ENOSPC);
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace vk
