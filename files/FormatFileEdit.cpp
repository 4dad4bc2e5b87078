#include "files/FormatFileEdit.h"

#include "base/AtomicSave.h"
#include "base/IoError.h"
#include "base/TextFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace vk {

namespace {

constexpr std::string_view kFormatExtension = ".vkf";
constexpr std::string_view kBackupExtension = ".old";

[[noreturn]] void fail(const std::string& path, int error) {
    throw IoError("Cannot write \"" + path + "\": " + std::strerror(error));
}

// Makes an empty file under a new hidden name beside `file` and returns the name. The name is
// one of the atomic save's temporary names of `file` (".NAME.tmp-PID-XXXXXX"), so that a later
// save of `file` removes it should this process be killed before it is renamed. Throws IoError
// naming `file`.
std::string reserveTemporaryName(const std::string& file) {
    const std::filesystem::path path(file);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string name = (folder / ("." + path.filename().string() + ".tmp-" +
                                  std::to_string(::getpid()) + "-XXXXXX"))
                           .string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        fail(file, errno);
    ::close(fd);
    return name;
}

// Gives the previous version of `file` a temporary second name beside it and returns
// that name: a hard link, else a copy; a symbolic link is moved there itself. Throws IoError
// naming `file` and the reason when none of this works; nothing is left behind then.
std::string keepPreviousVersion(const std::string& file, bool link) {
    namespace fs = std::filesystem;
    const std::string kept = reserveTemporaryName(file);
    std::error_code error;
    fs::remove(kept, error);
    if (link) {
        fs::rename(file, kept, error);
    } else {
        fs::create_hard_link(file, kept, error);
        if (error) // a file system without hard links
            fs::copy_file(file, kept, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(kept, ignored);
        fail(file, error.value());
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
    const fs::file_status status = fs::symlink_status(FORMNAME, ignored);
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
            fs::rename(kept, FORMNAME, ignored);
        else
            fs::remove(kept, ignored);
        throw;
    }
    // The new content is on the disk: the previous version becomes the backup. Should that
    // fail, the older backup stays; the save itself has succeeded.
    fs::rename(kept, backup, ignored);
    if (ignored)
        fs::remove(kept, ignored);
}

} // namespace vk
