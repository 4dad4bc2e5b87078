#include "params/LogFileHandle.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

// What a file that is not a regular one is, for the message that refuses it.
const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "a special file";
}

} // namespace

bool LogFileHandle::open(const std::string& path, std::string& error, bool& notAFile) {
    close();
    notAFile = false;
    // Only a regular file is a log: opening a FIFO for writing waits for a reader, for ever when
    // none comes, and a device may do anything. Not blocking in the open, the type is checked
    // on what was opened, whatever the name led to before.
    // A folder is left to the open, which fails as for any name that cannot be written.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
        error = std::string("it is ") + kindOf(named.st_mode) + ", not a regular file";
        notAFile = true;
        return false;
    }
    errno = 0;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        notAFile = errno == ENXIO;
        error = notAFile ? "it is a FIFO, not a regular file" : std::strerror(errno);
        return false;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        error = std::string("it is ") + kindOf(opened.st_mode) + ", not a regular file";
        notAFile = true;
        ::close(fd);
        return false;
    }
    // A regular file never blocks; the flag goes so that each line is written whole.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_handle = fd;
    return true;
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
