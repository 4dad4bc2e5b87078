#pragma once
// The file of simulated USB boards that VELMARKO_HID_SIM names, for tests that plug and unplug
// boards while a command runs, and the environment that points a command at it.
#include "params/EnvironmentLookup.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vk::test {

// Plugs exactly `boards` (each a JSON object of the file's "devices" list) into the file at
// `path`. The file is replaced whole, as a program writes it, so that a watch on it never reads
// half a file.
inline void plugBoards(const std::string& path, const std::vector<std::string>& boards) {
    std::string text = "{\"devices\": [";
    for (std::size_t i = 0; i < boards.size(); ++i)
        text += (i ? ",\n" : "\n") + boards[i];
    writeFile(path + ".new", text + "\n]}\n");
    std::filesystem::rename(path + ".new", path);
}

// HOME is `home` (the tool's folders inside it); VELMARKO_HID_SIM names `boardsFile`, or is
// empty (the machine's own devices) when `boardsFile` is.
inline EnvironmentLookup environmentWithBoards(const std::string& home,
                                               const std::string& boardsFile) {
    return [home, boardsFile](const std::string& name) {
        if (name == "HOME")
            return home;
        return name == "VELMARKO_HID_SIM" ? boardsFile : std::string();
    };
}

} // namespace vk::test
