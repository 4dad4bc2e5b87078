#pragma once
// The error of a text that the integer conversion refuses where a number is required (the port
// of the TCP endpoint, the "!V" and "!D" lines read when choosing a format file).
#include <stdexcept>
#include <string>
#include <string_view>

namespace vk {

// The message for `text`: "\"text\" is an invalid integer".
std::string invalidIntegerMessage(std::string_view text);

class ConversionError : public std::runtime_error {
public:
    // `text` is the text that is not a number; what() gives invalidIntegerMessage(text).
    explicit ConversionError(std::string_view text);
};

} // namespace vk
