#include "params/WorkingCopy.h"

#include "base/AtomicSave.h"
#include "base/IoError.h"
#include "base/NativePath.h"
#include "base/TextFile.h"
#include "params/FileAge.h"
#include "params/FileBackup.h"

#include <filesystem>
#include <system_error>

namespace vk {
namespace {

bool fileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(nativePath(path), ignored);
}

// The new working copy is complete on the disk under this name before anything is rotated;
// a start-up killed in between leaves it behind, and the next refresh writes over it.
std::string stagingName(const std::string& DOCPATH) {
    return DOCPATH + "." + kDefaultFormatFile + ".new";
}

} // namespace

WorkingCopyRefresh refreshWorkingCopy(const std::string& DOCPATH, const std::string& masterCopy) {
    WorkingCopyRefresh result;
    const std::string workingCopy = DOCPATH + kDefaultFormatFile;
    const bool hasWorkingCopy = fileExists(workingCopy);
    const bool hasMasterCopy = fileExists(masterCopy);

    if (!hasWorkingCopy && !hasMasterCopy) {
        result.formatMissing = true;
        return result;
    }
    // An unreadable master copy has age -1 and so is never newer; without a working copy it is
    // still read, so that the reason it cannot be used is shown.
    if (!isNewerAge(fileAge(masterCopy), fileAge(workingCopy)) && hasWorkingCopy)
        return result;

    const std::string staging = stagingName(DOCPATH);
    try {
        saveFileAtomically(staging, readTextFile(masterCopy));
    } catch (const IoError& error) {
        // The user knows the working copy, not the name it is written under first.
        result.error = error.what();
        const std::size_t at = result.error.find(staging);
        if (at != std::string::npos)
            result.error.replace(at, staging.size(), workingCopy);
        return result; // nothing rotated, the working copy untouched
    }
    if (hasWorkingCopy) {
        CREATE_BACKUP(workingCopy);
        result.backedUp = true;
    }
    std::error_code renamed;
    std::filesystem::rename(nativePath(staging), nativePath(workingCopy), renamed);
    if (renamed) {
        result.error = "Cannot write \"" + workingCopy + "\": " + renamed.message();
        std::error_code ignored;
        std::filesystem::remove(nativePath(staging), ignored);
        if (hasWorkingCopy && !fileExists(workingCopy))
            std::filesystem::rename(nativePath(backupBaseName(workingCopy)),
                                    nativePath(workingCopy), ignored);
        return result;
    }
    result.copied = true;
    return result;
}

} // namespace vk
