#pragma once
// The one way the tool replaces a user's file (working copy, ini, snapshot, format file): the
// new content goes to a temporary file in the same folder, is flushed and synced to the disk,
// and only then renamed over the old file. Whatever fails (a full disk, a folder that cannot
// be written, a process killed half-way), the old file stays as it was.
//
// Only a regular file is ever replaced: a device, a FIFO, a socket or a folder under the name
// is refused, as is a file without write permission. A symbolic link stays a link: the file it
// leads to (through a chain of links, or the missing name a dangling link points at) is the
// one replaced.
#include <string>
#include <string_view>

namespace vk {

// The name that saving to `path` replaces or creates: `path` with every symbolic link followed,
// however many (relative targets count from the link's folder). A dangling link gives the name
// it points at. Throws IoError naming `path` when the links loop or cannot be read.
std::string replacedFile(const std::string& path);

// Why a save to `path` must not replace what is there, or an empty text when it may: the name
// (after its links) exists and is not a regular file ("is a character device", ...), or it is a
// file that no one may write (no write bit in its mode, which holds for root too) or that this
// user may not write. A missing name may be created. Throws IoError as replacedFile does.
inline constexpr const char* kReadOnlyReason = "is read-only";
std::string replaceRefusal(const std::string& path);

// Throws IoError "Cannot write "PATH": REASON" when replaceRefusal(path) gives a reason.
void checkReplaceable(const std::string& path);

// Makes an empty file under a new temporary name of saves to `file` (".NAME.tmp-PID-XXXXXX"
// beside it) and returns that name, so that a later save of `file` removes it should this
// process be killed before it is done with it. Throws IoError naming `file`.
std::string reserveTemporaryName(const std::string& file);

// Replaces (or creates) the file at `path` with `content`, after checkReplaceable(path). A
// symbolic link is followed: its target is replaced. The new file keeps the old file's
// permission bits. Temporary files of earlier saves to the same name that a killed process
// left behind are removed. Throws IoError naming the file and the reason on any failure; the
// temporary file is removed and `path` is left untouched.
void saveFileAtomically(const std::string& path, std::string_view content);

} // namespace vk
