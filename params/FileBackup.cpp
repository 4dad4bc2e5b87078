/*
 * Rotates backups of a file: CREATE_BACKUP moves each existing backup one number older, then
 * renames the file to the base name from backupBaseName. The helpers ignore every filesystem
 * error, so a failed step is skipped.
 */
#include "params/FileBackup.h"

#include "base/NativePath.h"
#include "params/PathSeparator.h"

#include <filesystem>
#include <system_error>

namespace vk {
namespace {

bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(nativePath(path), ignored);
}

void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(nativePath(path), ignored);
}

void renameFile(const std::string& from, const std::string& to) {
    std::error_code ignored;
    std::filesystem::rename(nativePath(from), nativePath(to), ignored);
}

} // namespace

std::string backupBaseName(const std::string& FILE_NAME) {
    const std::size_t lastSeparator = folderPartEnd(FILE_NAME);
    const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    // The search starts after the folder part and stops at the first dot: "a.tar.gz" gives
    // "a.old", and a name with no dot gets ".old" appended.
    const std::size_t dot = FILE_NAME.find('.', nameStart);
    return FILE_NAME.substr(0, dot) + ".old";
}

void CREATE_BACKUP(const std::string& FILE_NAME) {
    const std::string base = backupBaseName(FILE_NAME);
    // Going from 9 down empties each name before the younger file moves in: B9 is deleted, B8
    // becomes B9, and so on until B becomes B1.
    for (int n = 9; n >= 1; --n) {
        const std::string older = base + std::to_string(n);
        const std::string younger = n >= 2 ? base + std::to_string(n - 1) : base;
        if (exists(older))
            removeFile(older);
        if (exists(younger))
            renameFile(younger, older);
    }
    if (exists(FILE_NAME))
        renameFile(FILE_NAME, base);
}

} // namespace vk
