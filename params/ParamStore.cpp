#include "params/ParamStore.h"

#include "base/IoError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace vk {
namespace {

// Blanks are spaces and control characters (tab, CR of a CR LF line end).
std::string trim(const std::string& text) {
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

[[noreturn]] void throwIoError(const std::string& what, const std::string& path, int error) {
    throw IoError(what + " \"" + path + "\": " + std::strerror(error));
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
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        SAVE_PARAM();
        m_modified = false;
        return;
    }
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t eq = line.find('=');
        const std::string name = eq == std::string::npos ? std::string() : trim(line.substr(0, eq));
        if (name.empty())
            continue;
        const std::string value = trim(line.substr(eq + 1, kMaxValueLength));
        for (param_t& param : m_params) {
            if (param.NAME == name) {
                param.VALUE = value;
                param.MODIFIED = true;
            }
        }
    }
    if (file.bad())
        throwIoError("Cannot read", path, errno);
    m_modified = false;
}

void ParamStore::SAVE_PARAM() {
    const std::string path = iniPath();
    const std::string backup = backupPath();
    // The ini file may not exist yet; neither failure matters.
    std::remove(backup.c_str());
    std::rename(path.c_str(), backup.c_str());

    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throwIoError("Cannot create", path, errno);

    GET_SECTIONS(m_sections);
    for (const std::string& section : m_sections) {
        if (section.empty())
            continue;
        file << '[' << section << "]\n";
        for (const param_t& param : m_params) {
            if (param.SECTION == section)
                file << param.NAME << " = " << param.VALUE << '\n';
        }
    }
    file.close();
    if (!file)
        throwIoError("Cannot write", path, errno);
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
