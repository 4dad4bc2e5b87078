#include "params/LogFile.h"

#include "base/IoError.h"
#include "base/NativePath.h"
#include "params/LogFileHandle.h"

#include <filesystem>
#include <system_error>

namespace vk {

struct LogFile::OpenFile : LogFileHandle {
    // The move to the ".old" log failed and that was said: it is said once.
    bool moveFailureSaid = false;
};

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
    std::string moveFailure;
    open();
    if (file.wouldPass(line.size(), m_limit)) {
        // The lock keeps another program that logs here from moving the new log as well: it
        // finds the name no longer leading to its file and opens the new one.
        const bool locked = file.lock();
        std::error_code moveError;
        if (file.stillAt(m_path) && file.wouldPass(line.size(), m_limit))
            std::filesystem::rename(nativePath(m_path), nativePath(m_path + kOldLogSuffix),
                                    moveError);
        if (locked)
            file.unlock();
        open();
        // The line goes to the log as it is; that the log grows past its limit is said once
        // (another program may hold the log without letting it be moved, as Windows allows).
        if (moveError && !file.moveFailureSaid) {
            file.moveFailureSaid = true;
            moveFailure = "The log \"" + m_path + "\" is over its limit of " +
                          std::to_string(m_limit) + " bytes and cannot become \"" + m_path +
                          kOldLogSuffix + "\" (" + moveError.message() + "): it grows on";
        }
    }
    std::string reason;
    if (!file.append(line, reason)) {
        file.close();
        throw IoError("Cannot write log file \"" + m_path + "\": " + reason);
    }
    if (!moveFailure.empty())
        throw LogNotMoved(moveFailure);
}

} // namespace vk
