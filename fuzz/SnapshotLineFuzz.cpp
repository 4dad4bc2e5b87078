// Splits and parses arbitrary lines, and checks that a label and value taken from the input
// come back unchanged through writing and reading a line.
#include "files/SnapshotLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)vk::splitSnapshotLine(text);
    const auto parsed = vk::parseSnapshotLine(text);
    if (!parsed.ok() && parsed.error.empty())
        std::abort();
    (void)vk::snapshotBool(text);

    const std::size_t cut = size / 2;
    const std::string_view label = text.substr(0, cut);
    const std::string_view value = text.substr(cut);
    const auto back = vk::parseSnapshotLine(vk::formatSnapshotLine(1, 2, 3, label, value));
    if (!back.ok() || back.value->value != value || back.value->label != label)
        std::abort();
    const auto fields = vk::splitSnapshotLine(vk::formatSnapshotLine(1, 2, 3, label, value));
    if (fields.size() != 5 || fields[3] != label)
        std::abort();
    return 0;
}
