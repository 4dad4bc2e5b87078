#pragma once
// The log file DOCPATH + "velmarkoset.log": one line per entry, appended across runs.
#include <string>

namespace vk {

inline constexpr const char* kLogFileName = "velmarkoset.log";

class LogFile {
public:
    explicit LogFile(const std::string& DOCPATH);

    // Appends STR and CR LF, creating the file when missing; the file is opened and closed
    // for each call. Throws IoError when it cannot be opened, written or closed.
    void LOG(const std::string& STR) const;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace vk
