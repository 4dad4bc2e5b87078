#pragma once
// The user's working copy of the format file (DOCPATH + "format.vkf") kept current with the
// master copy "format.vkf" of the current folder.
#include <string>

namespace vk {

inline constexpr const char* kDefaultFormatFile = "format.vkf";
// Message box text and title when neither the working copy nor the master copy exists.
inline constexpr const char* kFormatMissingText = "format.vkf is missing from exec path";
inline constexpr const char* kFormatMissingTitle = "Error";

struct WorkingCopyRefresh {
    bool backedUp = false;      // CREATE_BACKUP ran on the working copy (master copy newer)
    bool copied = false;        // the master copy became the working copy
    bool formatMissing = false; // neither copy exists: start-up stops after its message box
    // Why the master copy could not become the working copy (it cannot be read, the documents
    // folder cannot be written or is full); empty when nothing failed. The working copy and
    // its backups are then as they were before.
    std::string error;
};

// Replaces the working copy by masterCopy when masterCopy is newer at two-second resolution
// (a file that cannot be opened for reading has no age) or when there is no working copy.
// The master copy is read whole and written to the documents folder completely before the
// old working copy is backed up (CREATE_BACKUP) and the new one takes its name, so a failure
// at any point leaves the previous working copy in place. Without a working copy nothing is
// rotated.
WorkingCopyRefresh refreshWorkingCopy(const std::string& DOCPATH,
                                      const std::string& masterCopy = kDefaultFormatFile);

} // namespace vk
