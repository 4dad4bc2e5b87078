/*
 * Splits a help text into lines and sorts them into synopsis, paragraph, item and example parts by
 * each line's indent and by the shape of its start, then derives the program's switches from those
 * parts. readUsage walks the lines once. A blank line ends any part. A line at the margin starts a
 * synopsis or a paragraph. A line indented by fewer than four blanks starts an item when itemStart
 * accepts it, and an example otherwise. Lines indented by four or more continue an item.
 * usageSwitches reads the synopsis mentions in order and lets the items fill in help and values.
 */
#include "cli/UsageText.h"

#include <algorithm>
#include <optional>
#include <regex>

namespace vk {
namespace {

// Splits on '\n' and drops the newlines; a final newline adds no empty line, and empty text gives
// no lines. For "a\n\nb\n" this gives "a", "", "b".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Only blanks count, so a tab is text; a line of blanks gets its full length.
std::size_t indentOf(const std::string& line) {
    const std::size_t at = line.find_first_not_of(' ');
    return at == std::string::npos ? line.size() : at;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    // For "  ab  ", first is 2 and the last non-blank is 3, so this takes 2 characters.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Blank-only input adds nothing, so the text never gets a doubled or leading blank.
void appendWords(std::string& text, const std::string& words) {
    const std::string more = trimmed(words);
    if (more.empty())
        return;
    if (!text.empty())
        text += ' ';
    text += more;
}

struct ItemStart {
    std::string term;
    std::string text;
};

// The term and the start of the description of a line indented by two blanks (given without
// its indent), or nullopt for an example. A switch may be followed by one value of capitals
// ("FILE", "HOST:PORT", "NEW.fmc") and then by its description after a single blank where the
// two do not leave room for two.
std::optional<ItemStart> itemStart(const std::string& content, bool continued) {
    // The two-blank gap comes first: "-d  Debug" gives term "-d" and text "Debug". A term with two
    // or more blanks before the gap is not taken here.
    if (content.starts_with("-")) {
        const std::size_t gap = content.find("  ");
        if (gap != std::string::npos) {
            const std::string term = content.substr(0, gap);
            if (std::count(term.begin(), term.end(), ' ') <= 1)
                return ItemStart{term, trimmed(content.substr(gap))};
        }
        // "--out FILE Writes it" gives term "--out FILE" and text "Writes it". In "--out file" the
        // value group is skipped because a value must start with a capital, so "file" becomes the
        // description.
        static const std::regex switchWithValue(
            R"(^(-[^ =]+(?:[ =][A-Z][A-Za-z0-9.:_]*)?)(?: (.*))?$)");
        std::smatch match;
        if (std::regex_match(content, match, switchWithValue))
            return ItemStart{match[1].str(), trimmed(match[2].str())};
        // A line that the pattern rejects, such as a lone "-" or one whose name starts with "=" or
        // a blank, becomes a term without a description.
        return ItemStart{content, std::string()};
    }
    // A lone word such as "0" is an item only when continuation lines follow it; otherwise it is
    // an example line.
    const std::size_t space = content.find(' ');
    if (space == std::string::npos)
        return continued ? std::optional<ItemStart>(ItemStart{content, std::string()})
                         : std::nullopt;
    // A word followed by a single blank is example text, which has single blanks inside. When the
    // blank is the last character, the two-character compare fails as well.
    if (content.compare(space, 2, "  ") != 0)
        return std::nullopt;
    return ItemStart{content.substr(0, space), trimmed(content.substr(space))};
}

} // namespace

std::vector<UsagePart> readUsage(const std::string& text) {
    const std::vector<std::string> lines = linesOf(text);
    std::vector<UsagePart> parts;
    // A line indented by four blanks or more continues the item before it.
    const auto continues = [&](std::size_t i) {
        // Bounds-checked, so callers may pass i + 1 past the last line.
        return i < lines.size() && !trimmed(lines[i]).empty() && indentOf(lines[i]) >= 4;
    };
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        const std::size_t indent = indentOf(line);
        if (trimmed(line).empty()) {
            ++i;
            continue;
        }
        // Checked before the margin case, so "usage:" is never read as a paragraph. Its
        // continuation lines, of any indent above zero, are kept as laid out.
        if (line.starts_with("usage:")) {
            UsagePart part{UsagePart::Kind::Synopsis, "", line + "\n"};
            for (++i; i < lines.size() && !trimmed(lines[i]).empty() && indentOf(lines[i]) > 0; ++i)
                part.text += lines[i] + "\n";
            parts.push_back(part);
            continue;
        }
        if (indent == 0) {
            UsagePart part{UsagePart::Kind::Paragraph, "", ""};
            // Stops at a "usage:" line, so a synopsis right after a paragraph with no blank line
            // between still gets its own part.
            for (; i < lines.size() && !trimmed(lines[i]).empty() && indentOf(lines[i]) == 0 &&
                   !lines[i].starts_with("usage:");
                 ++i)
                appendWords(part.text, lines[i]);
            parts.push_back(part);
            continue;
        }
        // A line indented by four or more with no item before it falls through to the example case
        // below.
        if (indent < 4) {
            if (const std::optional<ItemStart> item =
                    itemStart(line.substr(indent), continues(i + 1))) {
                UsagePart part{UsagePart::Kind::Item, item->term, item->text};
                for (++i; continues(i); ++i)
                    appendWords(part.text, lines[i]);
                parts.push_back(part);
                continue;
            }
        }
        // Examples: lines kept as laid out, up to a blank line, the margin or an item.
        UsagePart part{UsagePart::Kind::Example, "", ""};
        do {
            // Strips at most two blanks, so a line indented by six keeps four and the example's
            // inner layout stays.
            part.text += lines[i].substr(std::min<std::size_t>(indentOf(lines[i]), 2)) + "\n";
            ++i;
        } while (i < lines.size() && !trimmed(lines[i]).empty() && indentOf(lines[i]) > 0 &&
                 !(indentOf(lines[i]) < 4 &&
                   itemStart(lines[i].substr(indentOf(lines[i])), continues(i + 1))));
        parts.push_back(part);
    }
    return parts;
}

std::vector<UsageSwitch> usageSwitches(const std::string& usage) {
    std::vector<UsageSwitch> switches;
    // The pointer is used before the next push_back, which may move the elements.
    const auto find = [&](const std::string& name) -> UsageSwitch* {
        for (UsageSwitch& known : switches)
            if (known.name == name)
                return &known;
        return nullptr;
    };
    // "--name", "--name VALUE", "--name=VALUE", "--name VALUE ..." where a blank, "[", "(" or
    // "|" comes before it.
    static const std::regex mention(
        R"((?:^|[ \[(|])(--?[A-Za-z][A-Za-z0-9-]*)(?:[ =]([A-Z][A-Za-z0-9.:_]*))?( \.\.\.)?)");
    for (const UsagePart& part : readUsage(usage)) {
        if (part.kind == UsagePart::Kind::Synopsis) {
            // Each match takes the character before the name with it, so "[--a|--b]" gives two
            // matches.
            for (std::sregex_iterator it(part.text.begin(), part.text.end(), mention), end;
                 it != end; ++it) {
                const std::smatch& match = *it;
                if (UsageSwitch* known = find(match[1].str())) {
                    // One mention with "..." is enough to make a switch repeatable. The value from
                    // the first mention is kept.
                    known->repeatable = known->repeatable || match[3].matched;
                    continue;
                }
                switches.push_back({match[1].str(), match[2].str(), "", match[3].matched});
            }
        } else if (part.kind == UsagePart::Kind::Item && part.term.starts_with("-")) {
            // "--format FILE" splits into "--format" and "FILE", and "--level=N" into "--level"
            // and "N".
            const std::size_t split = part.term.find_first_of(" =");
            const std::string name = part.term.substr(0, split);
            const std::string value =
                split == std::string::npos ? std::string() : part.term.substr(split + 1);
            if (UsageSwitch* known = find(name)) {
                if (known->help.empty())
                    known->help = part.text;
                if (known->value.empty())
                    known->value = value;
                continue;
            }
            // A switch named only in the items is never marked repeatable.
            switches.push_back({name, value, part.text, false});
        }
    }
    return switches;
}

} // namespace vk
