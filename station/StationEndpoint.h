#pragma once
#include <cstdint>
#include <string>

namespace vk {

// A board behind a network bridge, which the station tries until it answers.
struct StationEndpoint {
    std::string text; // as given, for the lines that name the board
    std::string host; // without brackets
    uint16_t port = 0;
};

} // namespace vk
