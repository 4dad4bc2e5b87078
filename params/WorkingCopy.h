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
    bool copied = false;        // the master copy was copied to the working copy
    bool formatMissing = false; // neither copy exists: start-up stops after its message box
};

// Backs the working copy up (CREATE_BACKUP) when masterCopy is newer at two-second resolution
// (a missing working copy counts as oldest), then copies masterCopy over a missing working
// copy. A failed copy is not an error: the result then has copied false.
WorkingCopyRefresh refreshWorkingCopy(const std::string& DOCPATH,
                                      const std::string& masterCopy = kDefaultFormatFile);

} // namespace vk
