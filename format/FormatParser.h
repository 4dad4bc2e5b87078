#pragma once
// Parsing of format description files (".vkf") into the item model, with the layout of the
// group boxes and their items.
#include "format/ItemModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Splits text into lines at CR, LF or CR LF; a last line without a line end counts too.
std::vector<std::string_view> splitLines(std::string_view text);

// Parses a whole format file. `carried` gives the values a parse does not reset (vendor and
// product id, header, read offset, selector key in force); the others start from their
// defaults. Never fails: bad lines are skipped or reported in FormModel::issues.
FormModel parseFormat(std::string_view text, const FormatSettings& carried,
                      const LayoutMetrics& metrics = {}, const FixedGeometry& fixed = {});

// Reads the file and parses it; throws IoError (naming the file and the reason) when the file
// cannot be read, before anything else happens.
FormModel loadFormatFile(const std::string& path, const FormatSettings& carried,
                         const LayoutMetrics& metrics = {}, const FixedGeometry& fixed = {});

// The whole content of a file as text; throws IoError when it cannot be read.
std::string readTextFile(const std::string& path);

} // namespace vk
