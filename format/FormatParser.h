#pragma once
// Parsing of format description files (".vkf") into the item model, with the layout of the
// group boxes and their items.
#include "base/TextFile.h"
#include "format/ItemModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Parses a whole format file. `carried` gives the values a parse does not reset (vendor and
// product id, header, read offset, selector key in force); the others start from their
// defaults. Never fails: bad lines are skipped or reported in FormModel::issues.
FormModel parseFormat(std::string_view text, const FormatSettings& carried,
                      const LayoutMetrics& metrics = {}, const FixedGeometry& fixed = {});

// The byte 7 value whose answers the exchange drops on arrival.
inline constexpr uint8_t kUnreachableBlockByte = 0x55;

// The errors of a parse (warnings left out) as the commands print them, in line order:
// "FILE line N: message".
std::vector<std::string> formatErrorLines(const FormModel& model, const std::string& file);

// Reads the file and parses it; throws IoError (naming the file and the reason) when the file
// cannot be read, before anything else happens.
FormModel loadFormatFile(const std::string& path, const FormatSettings& carried,
                         const LayoutMetrics& metrics = {}, const FixedGeometry& fixed = {});

} // namespace vk
