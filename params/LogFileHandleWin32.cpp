// The log file held open on Windows. It is opened for appending only (every write lands at the
// end of the file, whoever else appends), with every sharing mode granted, so that an editor or
// a viewer can read it while the tool runs and the log can be moved to its ".old" name while
// it is open. Whether the name still leads to it compares the volume's serial number and the
// file's index.
#include "params/LogFileHandle.h"

#include "base/NativePath.h"
#include "base/Win32Text.h"

#include <windows.h>

namespace vk {
namespace {

HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The lock covers a byte range far past any log's end: Windows locks keep others from
// writing the bytes they cover, and the lines themselves must stay free for every program.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

} // namespace

bool LogFileHandle::open(const std::string& path, std::string& error, bool& notAFile) {
    close();
    notAFile = false;
    const HANDLE handle = ::CreateFileW(
        nativePath(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = win32ErrorText(::GetLastError());
        return false;
    }
    // Only a file on a disk is a log: a pipe may wait for a reader, a device may do anything.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        error = "it is a pipe or a device, not a regular file";
        notAFile = true;
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

void LogFileHandle::close() {
    if (m_handle != -1)
        ::CloseHandle(handleOf(m_handle));
    m_handle = -1;
}

bool LogFileHandle::wouldPass(std::size_t size, std::uintmax_t limit) const {
    LARGE_INTEGER length{};
    if (m_handle == -1 || ::GetFileType(handleOf(m_handle)) != FILE_TYPE_DISK ||
        !::GetFileSizeEx(handleOf(m_handle), &length) || length.QuadPart <= 0)
        return false;
    return static_cast<std::uintmax_t>(length.QuadPart) + size > limit;
}

bool LogFileHandle::stillAt(const std::string& path) const {
    if (m_handle == -1)
        return false;
    const HANDLE named = ::CreateFileW(nativePath(path).c_str(), 0, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    const bool same = sameFile(named, handleOf(m_handle));
    ::CloseHandle(named);
    return same;
}

bool LogFileHandle::lock() {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    return m_handle != -1 &&
           ::LockFileEx(handleOf(m_handle), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
}

void LogFileHandle::unlock() {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    ::UnlockFileEx(handleOf(m_handle), 0, 1, 0, &at);
}

bool LogFileHandle::append(std::string_view data, std::string& error) {
    DWORD written = 0;
    if (!::WriteFile(handleOf(m_handle), data.data(), static_cast<DWORD>(data.size()), &written,
                     nullptr)) {
        error = win32ErrorText(::GetLastError());
        return false;
    }
    if (written != data.size()) {
        error = win32ErrorText(ERROR_DISK_FULL);
        return false;
    }
    return true;
}

} // namespace vk
