#include "station/StationRecordFile.h"

#include "base/IoError.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {
namespace {

std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " \"" + path + "\": " + std::strerror(error);
}

} // namespace

StationRecordFile::StationRecordFile(const std::string& path, Use use) : m_path(path) {
    if (use == Use::Reading) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            throw IoError(failure("Cannot open record file", path, errno));
        struct stat info {};
        if (::fstat(m_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            throw IoError(failure("Cannot read record file", path, EISDIR));
        }
        return;
    }
    m_fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0 && (errno == EACCES || errno == EISDIR || errno == EROFS)) {
        // A record that can be appended to but not read (a device, a write-only file) has no
        // passes to read: it is opened for writing alone. A folder stays refused.
        m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            struct stat info {};
            if (::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode)) {
                ::close(m_fd);
                m_fd = -1;
                throw IoError("Cannot read record file \"" + path + "\": " + std::strerror(EACCES));
            }
            return;
        }
    }
    if (m_fd < 0)
        throw IoError(failure("Cannot open record file", path, errno));
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
        return; // a device or a FIFO: nothing to read back, no other station to keep out
    // One station at a time: the lock goes with the open file, when the station ends or dies.
    // A file system without locks lets the station run as before.
    int locked = -1;
    do {
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EWOULDBLOCK) {
        ::close(m_fd);
        m_fd = -1;
        throw IoError(inUseText(path));
    }
    std::string text;
    try {
        text = readAll();
    } catch (const IoError&) {
        ::close(m_fd);
        m_fd = -1;
        throw;
    }
    m_lineOpen = !text.empty() && text.back() != '\n';
    m_passes = recordedPasses(text);
}

std::string StationRecordFile::readAll() const {
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    std::string text;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(m_fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw IoError(failure("Cannot read record file", m_path, errno));
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
    return text;
}

StationRecordFile::~StationRecordFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void StationRecordFile::append(const std::string& line) {
    // The line end a torn line lacks goes in the same write as the line.
    const std::string text = (m_lineOpen ? "\n" : "") + line;
    ssize_t written = -1;
    do {
        written = ::write(m_fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0)
        throw IoError(failure("Cannot write record file", m_path, errno));
    if (static_cast<std::size_t>(written) != text.size()) {
        // Part of the line is in the file: the next one starts on a line of its own.
        m_lineOpen = true;
        throw IoError("Cannot write record file \"" + m_path + "\": only " +
                      std::to_string(written) + " of " + std::to_string(text.size()) +
                      " bytes were written");
    }
    m_lineOpen = false;
    // A device or a pipe cannot be synced (EINVAL); a file must be.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        throw IoError(failure("Cannot sync record file", m_path, errno));
    if (auto pass = recordedPass(line))
        m_passes[pass->serial] = std::move(*pass);
}

} // namespace vk
