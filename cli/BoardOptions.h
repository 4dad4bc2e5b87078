#pragma once
// The options of "velmarko board".
#include "sim/BoardModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct BoardOptions {
    std::string host = "127.0.0.1"; // the board's usual network bridge
    uint16_t port = 10001;
    std::string formatFile;
    bool verbose = false;
    BoardSettings settings;
};

// The options from the arguments after "board". Returns nullopt for --help; throws UsageError
// for anything that is wrong, numbers outside their range included.
std::optional<BoardOptions> parseBoardOptions(const std::vector<std::string>& args);

} // namespace vk
