#pragma once
// Rotating backups of a file: B, B1 ... B9, where B is the file's name with its extension
// replaced by ".old".
#include <string>

namespace vk {

// The first backup name of FILE_NAME: its folder part unchanged, its file-name part up to the
// first "." followed by ".old" (/a/john.doe/format.vkf gives /a/john.doe/format.old).
std::string backupBaseName(const std::string& FILE_NAME);

// Moves B8..B1 and B one place older (B9 is deleted) and renames FILE_NAME to B, so that
// FILE_NAME no longer exists. Missing files and failed deletes or renames are skipped.
void CREATE_BACKUP(const std::string& FILE_NAME);

} // namespace vk
