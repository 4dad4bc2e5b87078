#pragma once
// The log file DOCPATH + "velmarkoset.log": one line per entry, appended across runs.
#include <memory>
#include <string>

namespace vk {

inline constexpr const char* kLogFileName = "velmarkoset.log";

class LogFile {
public:
    explicit LogFile(const std::string& DOCPATH);

    // Appends STR and CR LF, creating the file when missing. The file stays open from line to
    // line (copies of this object share it), and each line reaches it in one write of its own,
    // so a program that dies loses no line it logged. When the name no longer leads to the open
    // file (deleted, renamed or replaced by another program), the next line opens it anew.
    // Throws IoError when it cannot be opened or written; the next call tries to open it again.
    void LOG(const std::string& STR) const;

    const std::string& path() const { return m_path; }

private:
    struct OpenFile;
    std::string m_path;
    std::shared_ptr<OpenFile> m_file;
};

} // namespace vk
