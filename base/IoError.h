#pragma once
// The input/output error of the core: a file that cannot be opened, created, read or written.
// Its message names the file and the reason; the window shows it in its standard error box.
#include <stdexcept>
#include <string>

namespace vk {

class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vk
