// The atomic save on Windows: the temporary file is written through a handle of its own,
// flushed with FlushFileBuffers, and moved over the old file with MoveFileExW, which (unlike a
// plain rename) replaces an existing file. Names go to the system as UTF-16.
#include "base/AtomicSave.h"

#include "base/IoError.h"
#include "base/NativePath.h"
#include "base/Win32Text.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include <windows.h>

namespace vk {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw IoError("Cannot write \"" + path + "\": " + reason);
}

[[noreturn]] void failWithLastError(const std::string& path) {
    fail(path, win32ErrorText(::GetLastError()));
}

// More links than this in one chain count as a loop.
constexpr int kMaxLinks = 40;

// As on other systems: a temporary file whose process is gone and that nobody wrote for this
// long is left over from a save that was killed.
constexpr auto kLeftOverAge = std::chrono::minutes(10);

// Another program (a virus scanner, the search indexer) may hold the old file open for a
// moment without letting it be replaced; the move is tried again for this long.
constexpr int kMoveAttempts = 20;
constexpr auto kMoveRetryPause = std::chrono::milliseconds(50);

std::string temporaryPrefix(const fs::path& target) {
    return "." + utf8Name(target.filename()) + ".tmp-";
}

bool processRuns(DWORD pid) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr)
        return ::GetLastError() != ERROR_INVALID_PARAMETER; // no such process
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

// Removes the temporary files of earlier saves to `target` that a killed process left behind,
// as the save does on other systems. Failures are ignored; the save goes on.
void removeLeftOvers(const fs::path& folder, const fs::path& target) {
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec)
        return;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = utf8Name(entry.path().filename());
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() - dash - 1 != 6 ||
            !std::all_of(rest.begin(), rest.begin() + static_cast<long>(dash),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const auto pid = static_cast<DWORD>(std::stoul(rest.substr(0, dash)));
        if (pid == 0 || pid == ::GetCurrentProcessId() || processRuns(pid))
            continue;
        std::error_code error;
        if (!fs::is_regular_file(entry.symlink_status(error)))
            continue;
        const auto written = fs::last_write_time(entry.path(), error);
        if (error || fs::file_time_type::clock::now() - written < kLeftOverAge)
            continue;
        fs::remove(entry.path(), error);
    }
}

// An open temporary file: its handle closed and the file removed unless released.
class TemporaryFile {
public:
    TemporaryFile(HANDLE handle, fs::path path) : m_handle(handle), m_path(std::move(path)) {}
    ~TemporaryFile() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        if (!m_path.empty())
            ::DeleteFileW(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    HANDLE handle() const { return m_handle; }
    const fs::path& path() const { return m_path; }
    bool close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }
    void release() { m_path.clear(); }

private:
    HANDLE m_handle;
    fs::path m_path;
};

// Creates a new empty file ".NAME.tmp-PID-XXXXXX" beside `target`, open for writing, with the
// X a random letter or digit each. Throws IoError naming `requested`.
TemporaryFile createTemporary(const fs::path& target, const std::string& requested) {
    static constexpr char kCharacters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix =
        temporaryPrefix(target) + std::to_string(::GetCurrentProcessId()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += kCharacters[pick(random)];
        fs::path path = folder / nativePath(name);
        // Hidden, as its dot-name is on other systems: a folder view shows no half-saved file.
        const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return TemporaryFile(handle, std::move(path));
        if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
            failWithLastError(requested);
    }
    fail(requested, "no free temporary name beside it");
}

// What the name leads to when it is not a file on a disk: a device ("NUL", "COM1") or a pipe.
const char* deviceKind(const fs::path& path) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const DWORD type = ::GetFileType(handle);
    ::CloseHandle(handle);
    if (type == FILE_TYPE_CHAR)
        return "is a character device";
    if (type == FILE_TYPE_PIPE)
        return "is a FIFO (named pipe)";
    if (type != FILE_TYPE_DISK)
        return "is not a regular file";
    return nullptr;
}

} // namespace

std::string replacedFile(const std::string& requested) {
    fs::path path = nativePath(requested);
    for (int links = 0;; ++links) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            return utf8Name(path);
        if (links == kMaxLinks)
            fail(requested, "too many levels of symbolic links");
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            fail(requested, ec.message());
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
}

std::string replaceRefusal(const std::string& requested) {
    // NUL, CON, COM1, … name devices in every folder, whether or not the name shows one.
    if (isWindowsDeviceName(requested))
        return "is a device (a name Windows keeps for one)";
    const fs::path path = nativePath(replacedFile(requested));
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {}; // a new file, in a folder the save itself tries
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "is a folder";
    if (const char* kind = deviceKind(path))
        return kind;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return kReadOnlyReason;
    return {};
}

void checkReplaceable(const std::string& path) {
    const std::string reason = replaceRefusal(path);
    if (!reason.empty())
        throw IoError("Cannot write \"" + path + "\": " + reason);
}

std::string reserveTemporaryName(const std::string& file) {
    TemporaryFile temporary = createTemporary(nativePath(file), file);
    temporary.close();
    const std::string name = utf8Name(temporary.path());
    temporary.release();
    return name;
}

void saveFileAtomically(const std::string& requested, std::string_view content) {
    checkReplaceable(requested);
    const fs::path target = nativePath(replacedFile(requested));
    removeLeftOvers(target.has_parent_path() ? target.parent_path() : fs::path("."), target);
    TemporaryFile temporary = createTemporary(target, requested);

    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(temporary.handle(), data, chunk, &written, nullptr))
            failWithLastError(requested);
        data += written;
        left -= written;
    }
    if (!::FlushFileBuffers(temporary.handle()))
        failWithLastError(requested);
    if (!temporary.close())
        failWithLastError(requested);
    // What is under the name may have changed while the content was written.
    checkReplaceable(requested);
    // The saved file takes the attributes of the file it replaces (a hidden file stays hidden),
    // and a new file none of the temporary file's.
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD before = ::GetFileAttributesW(target.c_str());
    const DWORD after = before == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_ARCHIVE : before & kKept;
    if (!::SetFileAttributesW(temporary.path().c_str(), after ? after : FILE_ATTRIBUTE_NORMAL))
        failWithLastError(requested);
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(temporary.path().c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            break;
        const DWORD error = ::GetLastError();
        if (attempt == kMoveAttempts ||
            (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
            fail(requested, win32ErrorText(error));
        std::this_thread::sleep_for(kMoveRetryPause);
    }
    temporary.release();
}

} // namespace vk
