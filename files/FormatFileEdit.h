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

// The file text of the editor's text: every line (split at LF) ended by CR LF. A text that ends
// with a line end has no further empty line; an empty text gives an empty file.
std::string fileTextOfEditor(std::string_view editorText);

// Saves `content` as FORMNAME and keeps the previous version as its backup. When FORMNAME
// exists, an older backup is deleted and the previous version takes the backup name; then the
// new content replaces FORMNAME atomically. The previous version keeps its own name as well
// until the new content is completely on the disk (a second name for the same file; where the
// file system has none, it is moved), so a failed write leaves both the file and its backup as
// they were before the save. With no file to back up, an existing backup is left alone.
// Throws IoError naming the file when the content cannot be written.
void saveFormatFile(const std::string& FORMNAME, std::string_view content);

} // namespace vk
