// Whether two names lead to one file, on Windows: by the volume's serial number and the file's
// index on it, which every name of the file (a hard link, another spelling) shares.
#include "base/FileIdentity.h"

#include "base/NativePath.h"

#include <windows.h>

namespace vk {
namespace {

bool identify(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
    // No access to the content is asked, and every sharing mode is granted: the question
    // disturbs no program that holds the file open.
    const HANDLE handle = ::CreateFileW(
        nativePath(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    return known;
}

} // namespace

bool isSameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return identify(a, first) && identify(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

} // namespace vk
