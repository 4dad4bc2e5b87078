/*
 * Builds the message that ConversionError carries, quoting the refused text exactly as it was
 * given.
 */
#include "base/ConversionError.h"

namespace vk {

std::string invalidIntegerMessage(std::string_view text) {
    return '"' + std::string(text) + "\" is an invalid integer";
}

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error(invalidIntegerMessage(text)) {}

} // namespace vk
