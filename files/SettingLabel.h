#pragma once
// When two labels name the same setting: a snapshot line's label against the label of the
// setting at its place, or a setting of one format file against one of another.
#include <string>
#include <string_view>

namespace vk {

// The label as labels are compared: blanks and control characters at both ends dropped, the
// letters A to Z in lower case (the letter case rule of list entries and selector keys). Labels
// are compared as the snapshot writer writes them, without the "$"/"%" display character, which
// the format parser takes off (TItem::label).
std::string settingLabelKey(std::string_view label);

// Whether the two labels name the same setting: equal keys.
bool sameSettingLabel(std::string_view a, std::string_view b);

} // namespace vk
