#pragma once
// The one way the tool replaces a user's file (working copy, ini, snapshot, format file): the
// new content goes to a temporary file in the same folder, is flushed and synced to the disk,
// and only then renamed over the old file. Whatever fails (a full disk, a folder that cannot
// be written, a process killed half-way), the old file stays as it was.
#include <string>
#include <string_view>

namespace vk {

// Replaces (or creates) the file at `path` with `content`. A symbolic link is followed: its
// target is replaced. The new file keeps the old file's permission bits. Throws IoError naming
// the file and the reason on any failure; the temporary file is removed and `path` is left
// untouched.
void saveFileAtomically(const std::string& path, std::string_view content);

} // namespace vk
