#pragma once
// The two folders of the tool and the name of its ini file, fixed once at start-up.
#include <string>

namespace vk {

inline constexpr const char* kDefaultConfigFile = "velmarko.ini";

struct ConfigPaths {
    // File name of the ini file, without folder.
    std::string CONFIGFILE = kDefaultConfigFile;
    // Configuration folder: empty (the current folder) or ending in the path separator.
    std::string CONFIGPATH;
    // Documents folder: empty (the current folder) or ending in the path separator. Every file
    // of the user's is named as DOCPATH followed by a file name.
    std::string DOCPATH;
};

} // namespace vk
