#include "params/LogFile.h"

#include "base/IoError.h"
#include "base/NativePath.h"
#include "params/LogFileHandle.h"

#include <filesystem>
#include <system_error>

namespace vk {

struct LogFile::OpenFile : LogFileHandle {};

LogFile::LogFile(const std::string& DOCPATH, std::uintmax_t limit)
    : m_path(DOCPATH + kLogFileName), m_limit(limit), m_file(std::make_shared<OpenFile>()) {}

void LogFile::LOG(const std::string& STR) const {
    OpenFile& file = *m_file;
    const auto open = [&] {
        if (file.stillAt(m_path))
            return;
        std::string reason;
        bool notAFile = false;
        if (!file.open(m_path, reason, notAFile)) {
            const std::string what = "Cannot open log file \"" + m_path + "\": " + reason;
            if (notAFile)
                throw LogNotAFile(what);
            throw IoError(what);
        }
    };
    const std::string line = STR + "\r\n";
    open();
    if (file.wouldPass(line.size(), m_limit)) {
        // The lock keeps another program that logs here from moving the new log as well: it
        // finds the name no longer leading to its file and opens the new one.
        const bool locked = file.lock();
        if (file.stillAt(m_path) && file.wouldPass(line.size(), m_limit)) {
            std::error_code ignored;
            std::filesystem::rename(nativePath(m_path), nativePath(m_path + kOldLogSuffix),
                                    ignored);
        }
        if (locked)
            file.unlock();
        open();
    }
    std::string reason;
    if (!file.append(line, reason)) {
        file.close();
        throw IoError("Cannot write log file \"" + m_path + "\": " + reason);
    }
}

} // namespace vk
