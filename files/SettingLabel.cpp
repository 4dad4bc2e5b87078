/*
 * Matches setting labels by a key: the label without leading or trailing bytes of value 32 or
 * less, with ASCII letters lowercased.
 */
#include "files/SettingLabel.h"

namespace vk {

namespace {

bool isBlankOrControl(char c) {
    // The cast makes bytes above 127 count as non-blank instead of negative.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string settingLabelKey(std::string_view label) {
    while (!label.empty() && isBlankOrControl(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && isBlankOrControl(label.back()))
        label.remove_suffix(1);
    std::string key(label);
    // Only A to Z change, so "  Speed " and "speed" give the same key.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool sameSettingLabel(std::string_view a, std::string_view b) {
    return settingLabelKey(a) == settingLabelKey(b);
}

} // namespace vk
