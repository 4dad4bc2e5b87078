// Arbitrary text as a line of the station's record, which is read back at each start to find
// the serials that passed: the reader must never fail on it, and a line the station writes,
// whatever its serial, reads back as that serial's pass (text that is not UTF-8 comes back as
// the U+FFFD the writer put in its place).
#include "base/JsonString.h"
#include "station/StationRecordLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto pass = vk::recordedPass(text))
        if (pass->serial.empty())
            std::abort();

    vk::StationRecordEntry entry;
    entry.time = "2026-12-17T08:01:02Z";
    entry.serial = text;
    entry.path = text;
    entry.passed = true;
    const std::string line = vk::stationRecordLine(entry);
    if (line.find('\n') != line.size() - 1)
        std::abort();
    const auto pass = vk::recordedPass(line);
    if (text.empty()) {
        if (pass)
            std::abort();
        return 0;
    }
    if (!pass || pass->time != entry.time || pass->path != pass->serial)
        std::abort();
    // Valid UTF-8 comes back as it went in; other bytes as the U+FFFD the writer put in their
    // place, which then stays as it is.
    if (vk::jsonString(text).find("\\ufffd") == std::string::npos && pass->serial != text)
        std::abort();
    entry.serial = pass->serial;
    const auto again = vk::recordedPass(vk::stationRecordLine(entry));
    if (!again || again->serial != pass->serial)
        std::abort();
    return 0;
}
