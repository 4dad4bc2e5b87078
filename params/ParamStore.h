#pragma once
// The ini-style parameter store kept in the configuration folder.
#include "params/ConfigPaths.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

enum VTYPE_T : std::int32_t { STR_T = 0, INT_T = 1, FLOAT_T = 2 };

// One parameter. POS_VAL, VTYPE and UNITS are carried but never read or written here.
struct param_t {
    std::string NAME;
    std::string VALUE;
    std::string POS_VAL;
    std::string SECTION;
    VTYPE_T VTYPE = STR_T;
    bool MODIFIED = false; // set when VALUE was taken from the ini file
    std::string UNITS;
};

using param_list_t = std::vector<param_t>;

inline constexpr int MAX_SECTIONS = 10;
using section_list_t = std::array<std::string, MAX_SECTIONS + 1>;

class ParamStore {
public:
    // Longest value taken from a line of the ini file, before blanks are trimmed.
    static constexpr std::size_t kMaxValueLength = 128;

    // A store for the ini file paths.CONFIGPATH + paths.CONFIGFILE holding the declared
    // parameters (the tool declares none).
    explicit ParamStore(const ConfigPaths& paths, param_list_t declared = {});

    // Sets the declared parameters named in the ini file; creates the file with SAVE_PARAM
    // when it does not exist or cannot be opened. Throws IoError when SAVE_PARAM does, on a
    // read error, and for what readTextFile refuses (not a regular file, larger than 16 MB).
    void LOAD_PARAM();

    // Moves the ini file to its ".old" backup (the previous backup is deleted first) and saves
    // the store under the ini name with saveFileAtomically. Throws IoError when it cannot be
    // written; the previous content then survives as the backup.
    void SAVE_PARAM();

    // One line of an ini file: sets every declared parameter named left of its first "=" to
    // the trimmed text right of it (at most kMaxValueLength characters); other lines do nothing.
    void applyLine(std::string_view line);

    // The ini text of the store: each non-empty section and its parameters.
    std::string iniText();

    // Fills SECTIONS with the distinct non-empty sections of the store in order of first
    // appearance; at most MAX_SECTIONS + 1, unused entries empty.
    void GET_SECTIONS(section_list_t& SECTIONS) const;

    // The ini file path and its backup path (CONFIGFILE up to its first "." plus ".old").
    std::string iniPath() const { return m_configPath + m_configFile; }
    std::string backupPath() const;

    // The value of the declared parameter NAME; empty when none is declared under that name.
    std::string value(std::string_view NAME) const;
    // Sets the value of the declared parameter NAME (nothing when none is declared); the file
    // changes with the next SAVE_PARAM.
    void setValue(std::string_view NAME, std::string VALUE);

    const param_list_t& PARAM_LIST() const { return m_params; }
    std::int32_t PARAM_LEN() const { return static_cast<std::int32_t>(m_params.size()); }
    const section_list_t& SECTION_LIST() const { return m_sections; }
    bool PARAMLISTMODIFIED() const { return m_modified; }

private:
    std::string m_configPath;
    std::string m_configFile;
    param_list_t m_params;
    section_list_t m_sections;
    bool m_modified = false;
};

} // namespace vk
