#pragma once
// The help of a program as "--help" prints it and as its manual page shows it, in one set of
// sections, so that the two cannot say different things. The window's help sits here, below
// app/ and cli/, because velmarkoset's "--help" (app/) and the manual pages made by cli/'s
// generator share it; so do the environment variables and files both programs read.
#include <string>
#include <vector>

namespace vk {

// One section of a help text. The first section of a program has no heading: its synopsis
// ("usage: ...") and what the program is. Text is laid out as --help prints it: paragraphs at
// the margin, items ("  -d DIR   documents folder", "  0  every block answered") indented by
// two blanks with their description aligned after two or more blanks and continued on lines
// indented further, and examples indented by two blanks with single blanks inside.
struct HelpSection {
    std::string heading; // "Options", "Environment", "Files", "Exit status"; "" for the first
    std::string text;
};

struct ProgramHelp {
    std::string name;    // "velmarkoset"
    std::string summary; // one line for the manual page's NAME: "desktop settings tool ..."
    std::vector<HelpSection> sections;
};

// What "--help" prints: each section after a blank line and its heading ("Options:").
std::string helpText(const ProgramHelp& help);

// The variables of the environment that both programs read.
HelpSection environmentHelp();
// The folders and files that both programs use.
HelpSection filesHelp();

// The help of velmarkoset, the window.
ProgramHelp windowHelp();

} // namespace vk
