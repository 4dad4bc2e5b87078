#include "params/LogFile.h"

#include "base/IoError.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace vk {

LogFile::LogFile(const std::string& DOCPATH) : m_path(DOCPATH + kLogFileName) {}

void LogFile::LOG(const std::string& STR) const {
    errno = 0;
    std::ofstream file(m_path, std::ios::binary | std::ios::app);
    if (!file)
        throw IoError("Cannot open log file \"" + m_path + "\": " + std::strerror(errno));
    file << STR << "\r\n";
    file.close();
    if (!file)
        throw IoError("Cannot write log file \"" + m_path + "\": " + std::strerror(errno));
}

} // namespace vk
