// Any bytes as a format file: the parser must neither crash nor hang, and the form state must
// take the model and lay it out.
#include "format/FormState.h"
#include "format/FormatParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vk::FormState state;
    state.load(vk::parseFormat(text, vk::FormatSettings{}));
    state.ShowForm();
    state.Clear_Fields();
    return 0;
}
