#pragma once
// A usage or help text read back into its parts, for the manual pages and the shell
// completions made from it. The texts are laid out as params/ProgramHelp.h describes: a
// synopsis that starts with "usage:", paragraphs at the margin, items indented by two blanks
// (a term, two or more blanks, its description, continued on lines indented further; a long
// term stands alone on its line), and examples indented by two blanks with single blanks inside.
#include <string>
#include <vector>

namespace vk {

struct UsagePart {
    enum class Kind { Synopsis, Paragraph, Item, Example };
    Kind kind = Kind::Paragraph;
    // Item: the term, "--format FILE", "0", "DOCS/format.vkf".
    std::string term;
    // Paragraph and Item: the words joined by single blanks. Synopsis and Example: the lines
    // as laid out (without the examples' indent of two blanks), each ending in "\n".
    std::string text;
};

// The parts of `text` in order. Every word of the text is in exactly one part.
std::vector<UsagePart> readUsage(const std::string& text);

// A switch that a command's usage names.
struct UsageSwitch {
    std::string name;        // "--format", "-d"
    std::string value;       // what it takes: "FILE", "HOST:PORT"; "" for a flag
    std::string help;        // its item's description; "" when only the synopsis names it
    bool repeatable = false; // the synopsis shows it followed by "..."
};

// Each switch the usage names, in its synopsis or in its items, once, in the order of its
// first mention.
std::vector<UsageSwitch> usageSwitches(const std::string& usage);

} // namespace vk
