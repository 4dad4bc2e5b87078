#include "params/LogFile.h"

#include "base/IoError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

struct LogFile::OpenFile {
    int fd = -1;

    ~OpenFile() { close(); }
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // True when the open file is a regular file with content that `size` more bytes would take
    // past `limit`. A device or a pipe under the log's name is never moved.
    bool wouldPass(std::size_t size, std::uintmax_t limit) const {
        struct stat open {};
        if (fd < 0 || ::fstat(fd, &open) != 0 || !S_ISREG(open.st_mode) || open.st_size <= 0)
            return false;
        return static_cast<std::uintmax_t>(open.st_size) + size > limit;
    }
    // True while the path names the file that is open.
    bool stillAt(const std::string& path) const {
        struct stat named {};
        struct stat open {};
        return fd >= 0 && ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
               named.st_dev == open.st_dev && named.st_ino == open.st_ino;
    }
};

LogFile::LogFile(const std::string& DOCPATH, std::uintmax_t limit)
    : m_path(DOCPATH + kLogFileName), m_limit(limit), m_file(std::make_shared<OpenFile>()) {}

void LogFile::LOG(const std::string& STR) const {
    OpenFile& file = *m_file;
    const auto open = [&] {
        if (file.stillAt(m_path))
            return;
        file.close();
        errno = 0;
        file.fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (file.fd < 0)
            throw IoError("Cannot open log file \"" + m_path + "\": " + std::strerror(errno));
    };
    const std::string line = STR + "\r\n";
    open();
    if (file.wouldPass(line.size(), m_limit)) {
        // The lock keeps another program that logs here from moving the new log as well: it
        // finds the name no longer leading to its file and opens the new one.
        const bool locked = ::flock(file.fd, LOCK_EX) == 0;
        if (file.stillAt(m_path) && file.wouldPass(line.size(), m_limit))
            ::rename(m_path.c_str(), (m_path + kOldLogSuffix).c_str());
        if (locked)
            ::flock(file.fd, LOCK_UN);
        open();
    }
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(file.fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            file.close();
            throw IoError("Cannot write log file \"" + m_path + "\": " + std::strerror(error));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace vk
