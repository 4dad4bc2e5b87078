#include "cli/ManualPage.h"

#include "base/ProgramVersion.h"
#include "cli/CommandUsage.h"
#include "cli/UsageText.h"
#include "params/ProgramHelp.h"

#include <cstdio>

namespace vk {
namespace {

// Text of one line: roffText, and a request character at the start shown as text.
std::string roffLine(std::string_view text) {
    std::string line = roffText(text);
    if (!line.empty() && (line[0] == '.' || line[0] == '\''))
        line.insert(0, "\\&");
    return line;
}

// An item's term: a switch in bold with its value in italics, anything else in bold.
std::string roffTerm(const std::string& term) {
    if (term.starts_with("-")) {
        const std::size_t split = term.find_first_of(" =");
        if (split != std::string::npos)
            return "\\fB" + roffText(term.substr(0, split)) + "\\fR" +
                   roffText(term.substr(split, 1)) + "\\fI" + roffText(term.substr(split + 1)) +
                   "\\fR";
    }
    return "\\fB" + roffText(term) + "\\fR";
}

std::string roffLines(const std::string& lines) {
    std::string out;
    std::size_t start = 0;
    while (start < lines.size()) {
        const std::size_t end = lines.find('\n', start);
        out += roffLine(lines.substr(start, end - start)) + "\n";
        start = end == std::string::npos ? lines.size() : end + 1;
    }
    return out;
}

// The parts of a usage or help text; a synopsis stays as laid out.
std::string roffParts(const std::string& text) {
    std::string out;
    for (const UsagePart& part : readUsage(text)) {
        switch (part.kind) {
        case UsagePart::Kind::Synopsis:
            out += ".PP\n.nf\n" + roffLines(part.text) + ".fi\n";
            break;
        case UsagePart::Kind::Paragraph:
            out += ".PP\n" + roffLine(part.text) + "\n";
            break;
        case UsagePart::Kind::Item:
            out += ".TP\n" + roffTerm(part.term) + "\n" +
                   (part.text.empty() ? std::string() : roffLine(part.text) + "\n");
            break;
        case UsagePart::Kind::Example:
            out += ".PP\n.RS 4\n.nf\n" + roffLines(part.text) + ".fi\n.RE\n";
            break;
        }
    }
    return out;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string pageHead(const ProgramHelp& help) {
    return ".\\\" Made from the program's help texts by velmarko-docs at build time; do not edit.\n"
           ".TH " +
           upper(help.name) + " 1 \"\" \"velmarkoset " + programVersion() +
           "\" \"User Commands\"\n"
           ".nh\n"
           ".ad l\n"
           ".SH NAME\n" +
           help.name + " \\- " + roffText(help.summary) + "\n";
}

// The first section's synopsis under SYNOPSIS and the rest under DESCRIPTION.
// The synopsis goes without its "usage: " and the indent that aligns its lines under it.
std::string pageIntroduction(const HelpSection& first) {
    const std::string usage = "usage: ";
    std::string synopsis;
    std::string description;
    for (const UsagePart& part : readUsage(first.text)) {
        if (part.kind == UsagePart::Kind::Synopsis) {
            std::string lines;
            std::size_t start = 0;
            while (start < part.text.size()) {
                const std::size_t end = part.text.find('\n', start);
                std::string line = part.text.substr(start, end - start);
                if (line.starts_with(usage) || line.starts_with(std::string(usage.size(), ' ')))
                    line.erase(0, usage.size());
                lines += line + "\n";
                start = end + 1;
            }
            synopsis += ".nf\n" + roffLines(lines) + ".fi\n";
        } else if (part.kind == UsagePart::Kind::Paragraph)
            description += ".PP\n" + roffLine(part.text) + "\n";
    }
    return ".SH SYNOPSIS\n" + synopsis + ".SH DESCRIPTION\n" + description;
}

std::string pageSection(const HelpSection& section) {
    return ".SH " + upper(section.heading) + "\n" + roffParts(section.text);
}

} // namespace

std::string roffText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A UTF-8 sequence as its code point; the texts are valid UTF-8.
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            unsigned codePoint = c & (0x3F >> (length - 1));
            for (int k = 1; k < length && i + 1 < text.size(); ++k)
                codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
            char name[16];
            std::snprintf(name, sizeof name, "\\[u%04X]", codePoint);
            out += name;
        }
    }
    return out;
}

std::string velmarkoManualPage() {
    const ProgramHelp help = programHelp(true);
    std::string page = pageHead(help) + pageIntroduction(help.sections.front());
    for (std::size_t i = 1; i < help.sections.size(); ++i) {
        page += pageSection(help.sections[i]);
        if (help.sections[i].heading != "Commands")
            continue;
        for (const CommandName command : kCommands)
            page += ".SS \"velmarko " + commandWord(command) + "\"\n" +
                    roffParts(commandUsage(command));
    }
    return page + ".SH SEE ALSO\n.BR velmarkoset (1)\n";
}

std::string velmarkosetManualPage() {
    const ProgramHelp help = windowHelp();
    std::string page = pageHead(help) + pageIntroduction(help.sections.front());
    for (std::size_t i = 1; i < help.sections.size(); ++i)
        page += pageSection(help.sections[i]);
    return page + ".SH SEE ALSO\n.BR velmarko (1)\n";
}

} // namespace vk
