#include "files/FormatFileEdit.h"

#include "base/AtomicSave.h"
#include "base/TextFile.h"

#include <filesystem>
#include <system_error>

namespace vk {

namespace {

constexpr std::string_view kFormatExtension = ".vkf";
constexpr std::string_view kBackupExtension = ".old";

} // namespace

std::string formatFileNameFor(const std::string& typed) {
    if (typed.find(kFormatExtension) != std::string::npos)
        return typed;
    return typed + std::string(kFormatExtension);
}

std::string formatBackupName(const std::string& FORMNAME) {
    const size_t keep = FORMNAME.size() >= 4 ? FORMNAME.size() - 4 : 0;
    return FORMNAME.substr(0, keep) + std::string(kBackupExtension);
}

std::string editorTextOfFile(std::string_view fileText) {
    std::string text;
    text.reserve(fileText.size());
    bool first = true;
    for (std::string_view line : splitLines(fileText)) {
        if (!first)
            text += '\n';
        text += line;
        first = false;
    }
    return text;
}

std::string fileTextOfEditor(std::string_view editorText) {
    std::string text;
    text.reserve(editorText.size() + editorText.size() / 16);
    size_t start = 0;
    while (start < editorText.size()) {
        size_t end = editorText.find('\n', start);
        if (end == std::string_view::npos)
            end = editorText.size();
        text += editorText.substr(start, end - start);
        text += "\r\n";
        start = end + 1;
    }
    return text;
}

void saveFormatFile(const std::string& FORMNAME, std::string_view content) {
    namespace fs = std::filesystem;
    // A file that may not be replaced is refused before its backup is touched.
    checkReplaceable(FORMNAME);
    const std::string backup = formatBackupName(FORMNAME);
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(FORMNAME, ignored);
    // A name such as "x.vkf.old" is its own backup name: it is not deleted to back itself up.
    if (fs::exists(status) && backup != FORMNAME) {
        // Housekeeping failures are not reported: the save goes on and reports its own.
        fs::remove(backup, ignored);
        std::error_code linked;
        if (fs::is_regular_file(status))
            fs::create_hard_link(FORMNAME, backup, linked);
        // A symbolic link, or a file system without hard links: the previous version moves.
        if (!fs::is_regular_file(status) || linked)
            fs::rename(FORMNAME, backup, ignored);
    }
    saveFileAtomically(FORMNAME, content);
}

} // namespace vk
