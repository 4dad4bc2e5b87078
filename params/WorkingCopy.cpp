#include "params/WorkingCopy.h"

#include "params/FileAge.h"
#include "params/FileBackup.h"

#include <filesystem>
#include <system_error>

namespace vk {
namespace {

bool fileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

} // namespace

WorkingCopyRefresh refreshWorkingCopy(const std::string& DOCPATH, const std::string& masterCopy) {
    WorkingCopyRefresh result;
    const std::string workingCopy = DOCPATH + kDefaultFormatFile;

    if (isNewerAge(fileAge(masterCopy), fileAge(workingCopy))) {
        CREATE_BACKUP(workingCopy);
        result.backedUp = true;
    }

    if (!fileExists(workingCopy)) {
        if (!fileExists(masterCopy)) {
            result.formatMissing = true;
            return result;
        }
        std::error_code error;
        std::filesystem::copy_file(masterCopy, workingCopy,
                                   std::filesystem::copy_options::overwrite_existing, error);
        result.copied = !error;
    }
    return result;
}

} // namespace vk
