#include "base/AtomicSave.h"

#include "base/IoError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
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

// More links than this in one chain count as a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;

// A temporary file whose process is gone and that nobody wrote for this long is left over from
// a save that was killed. The age keeps a save in progress on another machine that shares the
// folder (where its process number means nothing here) from losing its temporary file.
constexpr auto kLeftOverAge = std::chrono::minutes(10);

// ".NAME.tmp-" : the temporary files of a save to NAME begin so, followed by the saving
// process's number, "-" and six random characters.
std::string temporaryPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a folder";
    if (S_ISCHR(mode))
        return "is a character device";
    if (S_ISBLK(mode))
        return "is a block device";
    if (S_ISFIFO(mode))
        return "is a FIFO (named pipe)";
    if (S_ISSOCK(mode))
        return "is a socket";
    return "is not a regular file";
}

// Removes the temporary files of earlier saves to `target` that a killed process left behind:
// only names this helper makes for that target, whose process no longer runs and which have
// not been written for kLeftOverAge. Failures are ignored; the save goes on.
void removeLeftOvers(const std::filesystem::path& folder, const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec)
        return;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // PID "-" XXXXXX
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() - dash - 1 != 6 ||
            !std::all_of(rest.begin(), rest.begin() + static_cast<long>(dash),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const auto pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const auto written = std::chrono::system_clock::from_time_t(info.st_mtime);
        if (std::chrono::system_clock::now() - written < kLeftOverAge)
            continue;
        ::unlink(entry.path().c_str());
    }
}

} // namespace

std::string replacedFile(const std::string& requested) {
    namespace fs = std::filesystem;
    fs::path path(requested);
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path.string();
        if (links == kMaxLinks)
            fail(requested, ELOOP);
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            fail(requested, ec.value());
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
}

std::string replaceRefusal(const std::string& requested) {
    const std::string path = replacedFile(requested);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {}; // a new file, in a folder the save itself tries
    if (!S_ISREG(info.st_mode))
        return fileKind(info.st_mode);
    // Root may write any file; one that nobody is meant to write is not replaced for it either.
    if ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)
        return kReadOnlyReason;
    return {};
}

void checkReplaceable(const std::string& path) {
    const std::string reason = replaceRefusal(path);
    if (!reason.empty())
        throw IoError("Cannot write \"" + path + "\": " + reason);
}

std::string reserveTemporaryName(const std::string& file) {
    const std::filesystem::path path(file);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string name =
        (folder / (temporaryPrefix(path) + std::to_string(::getpid()) + "-XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        fail(file, errno);
    ::close(fd);
    return name;
}

void saveFileAtomically(const std::string& requested, std::string_view content) {
    checkReplaceable(requested);
    const std::string path = replacedFile(requested);
    const std::filesystem::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    removeLeftOvers(folder, target);
    std::string pattern = (std::filesystem::path(folder) /
                           (temporaryPrefix(target) + std::to_string(::getpid()) + "-XXXXXX"))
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
    // What is under the name may have changed while the content was written.
    checkReplaceable(requested);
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
