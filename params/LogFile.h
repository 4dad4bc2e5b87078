#pragma once
// The log file DOCPATH + "velmarkoset.log": one line per entry, appended across runs, kept
// under a size: the line that would take it over kLogFileLimit first moves the file to
// "velmarkoset.log.old" (replacing the previous one) and starts a new log.
#include "base/IoError.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vk {

inline constexpr const char* kLogFileName = "velmarkoset.log";
inline constexpr const char* kOldLogSuffix = ".old";
inline constexpr std::uintmax_t kLogFileLimit = 1024 * 1024;

// The log's name leads to no regular file (a FIFO, a device, a socket): the line was not
// written, and no line will be until a file takes its place.
class LogNotAFile : public IoError {
public:
    using IoError::IoError;
};

// The line was written, but the log that it took over its limit could not become the ".old"
// log: the log grows on. Thrown once per log file object (and its copies).
class LogNotMoved : public IoError {
public:
    using IoError::IoError;
};

class LogFile {
public:
    // `limit`: the size in bytes the log stays within (a single longer line has a file of its
    // own).
    explicit LogFile(const std::string& DOCPATH, std::uintmax_t limit = kLogFileLimit);

    // Appends STR and CR LF, creating the file when missing. The file stays open from line to
    // line (copies of this object share it), and each line reaches it in one write of its own,
    // so a program that dies loses no line it logged. When the name no longer leads to the open
    // file (deleted, renamed or replaced by another program), the next line opens it anew.
    // Throws IoError when it cannot be opened or written (LogNotAFile when the name leads to no
    // regular file, which is never opened); the next call tries to open it again.
    // A log that a line would take over the limit becomes the ".old" log first; programs that
    // log to the same file at once move it only once between them. When that move fails, the
    // line goes to the log as it is, and the first such line throws LogNotMoved after it was
    // written.
    void LOG(const std::string& STR) const;

    const std::string& path() const { return m_path; }

private:
    struct OpenFile;
    std::string m_path;
    std::uintmax_t m_limit;
    std::shared_ptr<OpenFile> m_file;
};

} // namespace vk
