#pragma once
// The "Wiring board" format file of the window tests, tests/data/app/wiring.vkf: blocks 1 to 3
// with Speed (two bytes), Enabled and Mode in block 1, Limit in block 2, and the "Boost" group
// (block 3) shown while "Mode" is "Fast"; ticks of 10 ms, 10 retries.
#include "tests/support/TestFiles.h"

#include <stdexcept>
#include <string>

namespace vk::test {

// The file's text; throws when it cannot be read, which fails the test that asks for it.
inline const std::string& wiringFormat() {
    static const std::string text = [] {
        const std::string path = std::string(VK_TEST_DATA) + "/app/wiring.vkf";
        std::string read = readFile(path);
        if (read.empty())
            throw std::runtime_error(path + " cannot be read");
        return read;
    }();
    return text;
}

} // namespace vk::test
