#include "params/ParamStore.h"

#include "base/AtomicSave.h"
#include "base/NativePath.h"
#include "base/TextFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vk {
namespace {

// Blanks are spaces and control characters (tab, CR of a CR LF line end).
std::string trim(std::string_view text) {
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

ParamStore::ParamStore(const ConfigPaths& paths, param_list_t declared)
    : m_configPath(paths.CONFIGPATH), m_configFile(paths.CONFIGFILE),
      m_params(std::move(declared)) {}

std::string ParamStore::backupPath() const {
    return m_configPath + m_configFile.substr(0, m_configFile.find('.')) + ".old";
}

void ParamStore::LOAD_PARAM() {
    const std::string path = iniPath();
    // A file that does not exist or cannot be opened is made anew. Anything else that is there
    // (a folder, a FIFO, a device, a file far too large) is refused unread by readTextFile: it
    // is a read error, not a missing file, and is left where it is.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(nativePath(path), ec);
    if (!std::filesystem::exists(status) || (std::filesystem::is_regular_file(status) &&
                                             !std::ifstream(nativePath(path), std::ios::binary))) {
        SAVE_PARAM();
        m_modified = false;
        return;
    }
    const std::string text = readTextFile(path);
    for (const std::string_view line : splitLines(text))
        applyLine(line);
    m_modified = false;
}

void ParamStore::applyLine(std::string_view line) {
    const std::size_t eq = line.find('=');
    const std::string name = eq == std::string::npos ? std::string() : trim(line.substr(0, eq));
    if (name.empty())
        return;
    const std::string value = trim(line.substr(eq + 1, kMaxValueLength));
    for (param_t& param : m_params) {
        if (param.NAME == name) {
            param.VALUE = value;
            param.MODIFIED = true;
        }
    }
}

std::string ParamStore::value(std::string_view NAME) const {
    for (const param_t& param : m_params)
        if (param.NAME == NAME)
            return param.VALUE;
    return std::string();
}

void ParamStore::setValue(std::string_view NAME, std::string VALUE) {
    for (param_t& param : m_params) {
        if (param.NAME == NAME && param.VALUE != VALUE) {
            param.VALUE = VALUE;
            m_modified = true;
        }
    }
}

std::string ParamStore::iniText() {
    GET_SECTIONS(m_sections);
    std::string text;
    for (const std::string& section : m_sections) {
        if (section.empty())
            continue;
        text += '[' + section + "]\n";
        for (const param_t& param : m_params) {
            if (param.SECTION == section)
                text += param.NAME + " = " + param.VALUE + '\n';
        }
    }
    return text;
}

void ParamStore::SAVE_PARAM() {
    const std::string path = iniPath();
    const std::string backup = backupPath();
    // The previous file becomes the backup and the new one is saved atomically under the ini
    // name. The ini file may not exist yet; neither failure of the moves matters. A save that
    // fails (a full disk) puts the previous file back under the ini name, so that the next
    // start reads it rather than making a new one over its backup.
    std::error_code ignored;
    std::filesystem::remove(nativePath(backup), ignored);
    std::filesystem::rename(nativePath(path), nativePath(backup), ignored);
    try {
        saveFileAtomically(path, iniText());
    } catch (...) {
        std::filesystem::rename(nativePath(backup), nativePath(path), ignored);
        throw;
    }
    m_modified = false;
}

void ParamStore::GET_SECTIONS(section_list_t& SECTIONS) const {
    SECTIONS.fill(std::string());
    std::size_t used = 0;
    for (const param_t& param : m_params) {
        if (used == SECTIONS.size())
            break;
        if (param.SECTION.empty() ||
            std::find(SECTIONS.begin(), SECTIONS.begin() + static_cast<long>(used),
                      param.SECTION) != SECTIONS.begin() + static_cast<long>(used))
            continue;
        SECTIONS[used++] = param.SECTION;
    }
}

} // namespace vk
