#pragma once
// What the station's tests give every board: the boards' format file, the snapshot each board
// gets, a simulated board's entry in the file of simulated boards, and the lines of a record.
#include <sstream>
#include <string>
#include <vector>

namespace vk::test::station {

// Blocks 1 to 3 of the board, asked every `tickMs` at most twice before a block is given up.
inline std::string formatText(int speed, int limit, int boost, int tickMs = 5) {
    return "@Usb board\n!V$04D8\n!T" + std::to_string(tickMs) +
           "\n!C2\n[Drive]\n>1\nSpeed:val2:1:0:1000:" + std::to_string(speed) +
           "\n>2\nLimit:val1:1:0:100:" + std::to_string(limit) +
           "\n>3\nBoost:val1:1:0:50:" + std::to_string(boost) + "\n";
}

// What each board gets; the boards start from other values.
inline const std::string kSnapshot = "$01, 1, 0,\"Speed\",500\r\n$02, 1, 0,\"Limit\",60\r\n"
                                     "$03, 1, 0,\"Boost\",20\r\n";

// A virtual board at path "sim/NAME" with the format file "board.vkf"; `faults` is the text of
// its "faults" object.
inline std::string board(const std::string& name, const std::string& serial,
                         const std::string& faults = "", const char* product = "0042") {
    return "{\"vendor_id\": \"04D8\", \"product_id\": \"" + std::string(product) +
           "\", \"product\": \"Controller\", \"serial\": \"" + serial +
           "\", \"format\": \"board.vkf\", \"path\": \"sim/" + name + "\"" +
           (faults.empty() ? "" : ", \"faults\": {" + faults + "}") + "}";
}

} // namespace vk::test::station

namespace vk::test {

// The lines of `text`, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace vk::test
