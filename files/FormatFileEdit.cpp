#include "files/FormatFileEdit.h"

#include "base/AtomicSave.h"
#include "base/IoError.h"
#include "base/NativePath.h"
#include "base/TextFile.h"

#include <filesystem>
#include <system_error>

namespace vk {

namespace {

constexpr std::string_view kFormatExtension = ".vkf";
constexpr std::string_view kBackupExtension = ".old";

[[noreturn]] void fail(const std::string& path, const std::error_code& error) {
    throw IoError("Cannot write \"" + path + "\": " + error.message());
}

// Gives the previous version of `file` a temporary second name beside it and returns
// that name: a hard link, else a copy; a symbolic link is moved there itself. Throws IoError
// naming `file` and the reason when none of this works; nothing is left behind then.
std::string keepPreviousVersion(const std::string& file, bool link) {
    namespace fs = std::filesystem;
    const std::string kept = reserveTemporaryName(file);
    std::error_code error;
    fs::remove(nativePath(kept), error);
    if (link) {
        fs::rename(nativePath(file), nativePath(kept), error);
    } else {
        fs::create_hard_link(nativePath(file), nativePath(kept), error);
        if (error) // a file system without hard links
            fs::copy_file(nativePath(file), nativePath(kept), error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(nativePath(kept), ignored);
        fail(file, error);
    }
    return kept;
}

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
    if (editorText.empty())
        return text;
    text.reserve(editorText.size() + editorText.size() / 16 + 2);
    size_t start = 0;
    for (;;) {
        const size_t end = editorText.find('\n', start);
        text += editorText.substr(start, end == std::string_view::npos ? end : end - start);
        text += "\r\n";
        if (end == std::string_view::npos)
            return text;
        start = end + 1;
    }
}

void saveFormatFile(const std::string& FORMNAME, std::string_view content) {
    namespace fs = std::filesystem;
    // A file that may not be replaced is refused before its backup is touched.
    checkReplaceable(FORMNAME);
    const std::string backup = formatBackupName(FORMNAME);
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(nativePath(FORMNAME), ignored);
    // A name such as "x.vkf.old" is its own backup name: it is not deleted to back itself up.
    if (!fs::exists(status) || backup == FORMNAME) {
        saveFileAtomically(FORMNAME, content);
        return;
    }
    const bool link = fs::is_symlink(status);
    const std::string kept = keepPreviousVersion(FORMNAME, link);
    try {
        saveFileAtomically(FORMNAME, content);
    } catch (...) {
        if (link)
            fs::rename(nativePath(kept), nativePath(FORMNAME), ignored);
        else
            fs::remove(nativePath(kept), ignored);
        throw;
    }
    // The new content is on the disk: the previous version becomes the backup. Should that
    // fail, the older backup stays; the save itself has succeeded.
    fs::rename(nativePath(kept), nativePath(backup), ignored);
    if (ignored)
        fs::remove(nativePath(kept), ignored);
}

} // namespace vk
