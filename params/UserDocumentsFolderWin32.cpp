// The user's documents folder on Windows: the shell's known folder for Documents, wherever the
// user or the administrator has put it (another drive, a folder on a server).
#include "params/UserDocumentsFolder.h"

#include "base/Win32Text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace vk {

std::string userDocumentsFolder(const EnvironmentLookup&) {
    wchar_t* folder = nullptr;
    std::string documents;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &folder)))
        documents = utf8Text(folder);
    ::CoTaskMemFree(folder); // also when the call failed
    return documents;
}

} // namespace vk
