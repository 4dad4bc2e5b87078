#include "base/AtomicSave.h"

#include "base/IoError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

// Closes and removes the temporary file unless released.
class TemporaryFile {
public:
    TemporaryFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    // Closes the descriptor; returns false with errno set when the close reports an error.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    void release() { m_path.clear(); }

private:
    int m_fd;
    std::string m_path;
};

[[noreturn]] void fail(const std::string& path, int error) {
    throw IoError("Cannot write \"" + path + "\": " + std::strerror(error));
}

std::string resolvedTarget(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        const auto target = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            return target.string();
    }
    return path;
}

} // namespace

void saveFileAtomically(const std::string& requested, std::string_view content) {
    const std::string path = resolvedTarget(requested);
    const std::filesystem::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    std::string pattern =
        (std::filesystem::path(folder) / ("." + target.filename().string() + ".tmp-XXXXXX"))
            .string();

    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        fail(requested, errno);
    TemporaryFile temporary(fd, pattern);

    // The old file's permission bits; a new file gets the usual 0666 less the umask.
    mode_t mode = 0;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(temporary.fd(), mode) != 0)
        fail(requested, errno);

    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(temporary.fd(), data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(requested, errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(temporary.fd()) != 0)
        fail(requested, errno);
    if (!temporary.close())
        fail(requested, errno);
    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        fail(requested, errno);
    temporary.release();

    // Make the rename itself durable; a failure here leaves a complete file in place either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace vk
