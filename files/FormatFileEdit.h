#pragma once
// The files side of the format editor: the name a typed entry stands for, the ".old" backup,
// the conversion between a file's text and the editor's lines, and the save itself.
#include <string>
#include <string_view>

namespace vk {

// The file name a name typed into the form list stands for: the text with ".vkf" appended,
// unless ".vkf" appears in it anywhere ("bench" gives "bench.vkf", "a.vkf.txt" stays).
std::string formatFileNameFor(const std::string& typed);

// The backup of FORMNAME: FORMNAME without its last four characters, followed by ".old"
// (".../format.vkf" gives ".../format.old").
std::string formatBackupName(const std::string& FORMNAME);

// The editor's text of a file: its lines (split at CR, LF or CR LF) joined by LF, with no line
// end after the last one.
std::string editorTextOfFile(std::string_view fileText);

// The file text of the editor's text: every line (split at LF) ended by CR LF, the last one too,
// so that an empty last line (a text ending with a line end) comes back when the file is opened
// again; an empty text gives an empty file.
std::string fileTextOfEditor(std::string_view editorText);

// Saves `content` as FORMNAME and keeps the previous version as its backup. When FORMNAME
// exists, the previous version first gets a hidden temporary name beside it (a second name for
// the same file, or a copy where the file system has no hard links; a symbolic link itself moves
// there, so that the file it leads to stays as it is); then the new content replaces FORMNAME
// atomically, and only then does the temporary name replace the backup. A failed write leaves
// FORMNAME and its backup as they were before the save. With no file to back up, an existing
// backup is left alone. Throws IoError naming the file and the reason when the previous version
// cannot be kept or the content cannot be written.
void saveFormatFile(const std::string& FORMNAME, std::string_view content);

} // namespace vk
