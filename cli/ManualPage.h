#pragma once
// The manual pages velmarko(1) and velmarkoset(1) in roff (man(7)), made from the texts that
// "--help" prints (cli/CommandUsage.h, params/ProgramHelp.h), so that the two say the same.
#include <string>
#include <string_view>

namespace vk {

// velmarko(1): its synopsis and description, every command with its whole usage, the
// environment, the files and the exit statuses.
std::string velmarkoManualPage();

// velmarkoset(1): its synopsis and description, its switches, the environment and the files.
std::string velmarkosetManualPage();

// Text as roff shows it literally: backslashes, minus signs, characters outside ASCII (as
// \[uXXXX]) and a dot or quote at the start of a line escaped.
std::string roffText(std::string_view text);

} // namespace vk
