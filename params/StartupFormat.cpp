/*
 * Decides at start-up which format file is parsed and whether the editing controls show.
 * prepareStartupFormat refreshes the working copy, then reads the switches, and falls back to the
 * default name when the requested file is not there.
 */
#include "params/StartupFormat.h"

#include "base/NativePath.h"
#include "params/CmdParams.h"

#include <filesystem>
#include <system_error>

namespace vk {

StartupSwitches readStartupSwitches(const std::vector<std::string>& args) {
    StartupSwitches switches;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || !isSwitchStart(arg[0]))
            continue;
        if (arg[1] == 'e')
            switches.showEditControls = true;
        // Only the second character is checked, so "-exyz" counts as -e. A bare "-f" gives an
        // empty name, which chooseFormatFile replaces with the default because DOCPATH alone is no
        // regular file.
        if (arg[1] == 'f')
            switches.FORMAT_FILE = arg.substr(2);
    }
    return switches;
}

std::string chooseFormatFile(const std::string& DOCPATH, const std::string& FORMAT_FILE) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(nativePath(DOCPATH + FORMAT_FILE), ignored)
               ? FORMAT_FILE
               : kDefaultFormatFile;
}

StartupFormat prepareStartupFormat(const std::string& DOCPATH, const std::vector<std::string>& args,
                                   const std::string& masterCopy) {
    StartupFormat result;
    // The refresh comes before the choice, so the existence check sees the refreshed copy.
    const WorkingCopyRefresh refresh = refreshWorkingCopy(DOCPATH, masterCopy);
    if (refresh.formatMissing) {
        result.formatMissing = true;
        return result;
    }
    result.refreshError = refresh.error;
    const StartupSwitches switches = readStartupSwitches(args);
    result.showEditControls = switches.showEditControls;
    result.FORMAT_FILE = chooseFormatFile(DOCPATH, switches.FORMAT_FILE);
    result.formatPath = DOCPATH + result.FORMAT_FILE;
    return result;
}

} // namespace vk
