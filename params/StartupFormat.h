#pragma once
// Which format file start-up parses, and whether the format-editing controls are shown.
#include "params/WorkingCopy.h"

#include <string>
#include <vector>

namespace vk {

// The switches "-e" (show the format-editing controls) and "-f<name>" (format file in the
// documents folder). Lower-case letters after "-" (or "/" on Windows) only; the last "-f" wins.
struct StartupSwitches {
    bool showEditControls = false;
    std::string FORMAT_FILE = kDefaultFormatFile;
};

// Reads "-e" and "-f" from args; args[0] is the program and is not examined.
StartupSwitches readStartupSwitches(const std::vector<std::string>& args);

// FORMAT_FILE when DOCPATH + FORMAT_FILE is an existing file, otherwise "format.vkf".
std::string chooseFormatFile(const std::string& DOCPATH, const std::string& FORMAT_FILE);

struct StartupFormat {
    // Neither the working copy nor the master copy exists: show kFormatMissingText and build
    // no form; the fields below keep their defaults.
    bool formatMissing = false;
    bool showEditControls = false;
    // Why the master copy could not replace the working copy; empty when nothing failed.
    // Start-up shows it and goes on with the working copy as it is.
    std::string refreshError;
    // File name (no folder) to select in the format-file list.
    std::string FORMAT_FILE = kDefaultFormatFile;
    // DOCPATH + FORMAT_FILE: the file to parse; empty when formatMissing.
    std::string formatPath;
};

// Refreshes the working copy, then reads the switches and chooses the format file. The
// switches are not read when formatMissing is set.
StartupFormat prepareStartupFormat(const std::string& DOCPATH, const std::vector<std::string>& args,
                                   const std::string& masterCopy = kDefaultFormatFile);

} // namespace vk
