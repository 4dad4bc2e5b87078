#include "station/StationRecordFile.h"

#include "base/IoError.h"
#include "base/Win32Text.h"

#include <windows.h>

#include <climits>
#include <cstdint>

namespace vk {
namespace {

std::string failure(const std::string& what, const std::string& path, DWORD error) {
    return what + " \"" + path + "\": " + win32ErrorText(error);
}

HANDLE openForAppending(const std::wstring& path, DWORD access) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the file's end. Another
    // program may read the record (and rename or delete it) while the station runs.
    return ::CreateFileW(path.c_str(), access | FILE_APPEND_DATA | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

StationRecordFile::StationRecordFile(const std::string& path, Use use) : m_path(path) {
    const std::wstring name = wideText(path);
    if (use == Use::Reading) {
        HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            throw IoError(failure("Cannot open record file", path, ::GetLastError()));
        m_file = file;
        m_disk = ::GetFileType(file) == FILE_TYPE_DISK;
        return;
    }
    HANDLE file = openForAppending(name, GENERIC_READ);
    bool readable = true;
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        // A record that can be appended to but not read (a device, a write-only file) has no
        // passes to read: it is opened for writing alone. A file on a disk stays refused.
        file = openForAppending(name, 0);
        readable = false;
    }
    if (file == INVALID_HANDLE_VALUE)
        throw IoError(failure("Cannot open record file", path, ::GetLastError()));
    m_file = file;
    m_disk = ::GetFileType(file) == FILE_TYPE_DISK;
    if (!m_disk)
        return; // a device or a pipe: nothing to read back
    if (!readable) {
        ::CloseHandle(file);
        m_file = nullptr;
        throw IoError(failure("Cannot read record file", path, ERROR_ACCESS_DENIED));
    }
    // One station at a time: a lock on one byte far past any line's end, which keeps out a
    // second station and no reader. It goes with the handle, when the station ends or dies.
    OVERLAPPED where{};
    where.Offset = 0xFFFFFFFEu;
    where.OffsetHigh = 0x7FFFFFFFu;
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            ::CloseHandle(file);
            m_file = nullptr;
            throw IoError(inUseText(path));
        }
    }
    std::string text;
    try {
        text = readAll();
    } catch (const IoError&) {
        ::CloseHandle(file);
        m_file = nullptr;
        throw;
    }
    m_lineOpen = !text.empty() && text.back() != '\n';
    m_passes = recordedPasses(text);
}

std::string StationRecordFile::readAll() const {
    if (m_file == nullptr || !m_disk)
        return std::string();
    std::string text;
    char buffer[65536];
    uint64_t at = 0;
    for (;;) {
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!::ReadFile(static_cast<HANDLE>(m_file), buffer, sizeof buffer, &got, &where)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            throw IoError(failure("Cannot read record file", m_path, error));
        }
        if (got == 0)
            break;
        text.append(buffer, got);
        at += got;
    }
    return text;
}

StationRecordFile::~StationRecordFile() {
    if (m_file != nullptr)
        ::CloseHandle(static_cast<HANDLE>(m_file));
}

void StationRecordFile::append(const std::string& line) {
    // The line end a torn line lacks goes in the same write as the line.
    const std::string text = (m_lineOpen ? "\n" : "") + line;
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw IoError("Cannot write record file \"" + m_path + "\": the line is too long");
    DWORD written = 0;
    if (!::WriteFile(static_cast<HANDLE>(m_file), text.data(), static_cast<DWORD>(text.size()),
                     &written, nullptr)) {
        const DWORD error = ::GetLastError();
        m_lineOpen = m_lineOpen || written > 0;
        throw IoError(failure("Cannot write record file", m_path, error));
    }
    if (written != text.size()) {
        // Part of the line is in the file: the next one starts on a line of its own.
        m_lineOpen = true;
        throw IoError("Cannot write record file \"" + m_path + "\": only " +
                      std::to_string(written) + " of " + std::to_string(text.size()) +
                      " bytes were written");
    }
    m_lineOpen = false;
    // A device or a pipe cannot be synced; a file must be.
    if (m_disk && !::FlushFileBuffers(static_cast<HANDLE>(m_file)))
        throw IoError(failure("Cannot sync record file", m_path, ::GetLastError()));
    if (auto pass = recordedPass(line))
        m_passes[pass->serial] = std::move(*pass);
}

} // namespace vk
