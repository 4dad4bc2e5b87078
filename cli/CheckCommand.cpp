/*
 * Implements the check command. It reads its arguments by hand and loads the format file with
 * default FormatSettings. It counts the issues of error severity to pick the exit status. It
 * prints either one line per issue or, with --json, the whole FormModel. writeJson builds the JSON
 * with stream insertions: strings pass through jsonString, while numbers and booleans are written
 * bare. writeIssues fills the errors and warnings arrays.
 */
#include "cli/CheckCommand.h"

#include "base/IoError.h"
#include "cli/CommandUsage.h"
#include "base/JsonString.h"
#include "format/FormatParser.h"

namespace vk {

namespace {

// Writes only the issues of one severity. The first one opens on a new line and the rest start
// with a comma. When none match, nothing is written, so the array prints as "[]".
void writeIssues(const FormModel& m, ParseIssue::Severity severity, std::ostream& out) {
    bool first = true;
    for (const ParseIssue& p : m.issues) {
        if (p.severity != severity)
            continue;
        // The message goes through jsonString. The line number is written as a number.
        out << (first ? "\n    " : ",\n    ") << "{\"line\": " << p.line
            << ", \"message\": " << jsonString(p.message) << "}";
        first = false;
    }
}

void writeJson(const FormModel& m, std::ostream& out) {
    const FormatSettings& s = m.settings;
    out << "{\n  \"settings\": {\"vendor_id\": " << s.VELMARKODEV
        << ", \"product_id\": " << s.VELMARKOPROD << ", \"repeat_time\": " << s.REPEAT_TIME
        << ", \"read_on_connect\": " << (s.READ_ON_CONNECT ? "true" : "false")
        << ", \"timer_interval\": " << s.timerInterval << ", \"rec_repeat\": " << s.REC_REPEAT
        << ", \"header\": " << jsonString(s.HEADERSTR) << ", \"read_offset\": " << s.READOFFSET
        << "},\n  \"blocks\": [";
    // The block numbers stay on one line; groups, selectors and items below put each object on its
    // own indented line.
    for (size_t i = 0; i < m.blocks.size(); ++i)
        out << (i ? ", " : "") << m.blocks[i];
    out << "],\n  \"groups\": [";
    for (size_t i = 0; i < m.groups.size(); ++i) {
        const TGroup& g = m.groups[i];
        out << (i ? ",\n    " : "\n    ") << "{\"caption\": " << jsonString(g.caption)
            << ", \"groupid\": " << jsonString(g.GROUPID) << ", \"col\": " << g.COL
            << ", \"line\": " << g.line << "}";
    }
    out << "],\n  \"selectors\": [";
    for (size_t i = 0; i < m.selectors.size(); ++i) {
        const TSelID& t = m.selectors[i];
        out << (i ? ",\n    " : "\n    ") << "{\"block\": " << t.BLOCKID
            << ", \"byte\": " << t.BYTENUM << ", \"bit\": " << t.BITNUM
            << ", \"kind\": " << jsonString(t.SELTYPE) << "}";
    }
    out << "],\n  \"items\": [";
    for (size_t i = 0; i < m.items.size(); ++i) {
        const TItem& it = m.items[i];
        out << (i ? ",\n    " : "\n    ") << "{\"label\": " << jsonString(it.label)
            << ", \"type\": " << jsonString(it.type)
            << ", \"hidden\": " << (it.HIDDEN ? "true" : "false")
            << ", \"valtype\": " << jsonString(it.VALTYPE) << ", \"block\": " << it.BLOCKNUM
            << ", \"size\": " << it.SIZE << ", \"pos\": " << it.BLOCKPOS
            << ", \"bit\": " << it.BYTEPOS << ", \"min\": " << it.RANGE.MIN
            << ", \"max\": " << it.RANGE.MAX << ", \"default\": " << jsonString(it.DEF_VAL)
            << ", \"selid\": " << jsonString(it.SELID) << ", \"group\": " << it.group
            << ", \"line\": " << it.line << ", \"entries\": [";
        // The entries of an item's list are written as a JSON array of strings, empty when the
        // item has none.
        for (size_t e = 0; e < it.entries.size(); ++e)
            out << (e ? ", " : "") << jsonString(it.entries[e]);
        out << "]}";
    }
    out << "],\n  \"errors\": [";
    writeIssues(m, ParseIssue::Severity::Error, out);
    out << "],\n  \"warnings\": [";
    writeIssues(m, ParseIssue::Severity::Warning, out);
    out << "]\n}\n";
}

} // namespace

int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::string file;
    // --json may stand anywhere. --help prints the usage to out and returns kExitHelp at once,
    // whatever else was given. The first argument that does not start with '-', or is "-" or
    // empty, becomes FILE. Any further such argument, or any unknown option, prints the usage to
    // err and returns 2.
    for (const std::string& a : args) {
        if (a == "--json") {
            json = true;
        } else if (a == "--help" || a == "-h") {
            out << commandUsage(CommandName::Check);
            return kExitHelp;
        } else if (file.empty() && (a.empty() || a[0] != '-' || a == "-")) {
            file = a;
        } else {
            err << commandUsage(CommandName::Check);
            return 2;
        }
    }
    // A missing FILE is a usage error: usage on err, status 2.
    if (file.empty()) {
        err << commandUsage(CommandName::Check);
        return 2;
    }
    FormModel model;
    try {
        // A fresh start: vendor and product id 0, empty header, read offset 128, no key.
        model = loadFormatFile(file, FormatSettings{});
    } catch (const IoError& e) {
        err << "velmarko check: " << e.what() << "\n";
        return 2;
    }
    int errors = 0;
    // The bool adds 0 or 1, so errors counts the issues of error severity; warnings are not
    // counted.
    for (const ParseIssue& p : model.issues)
        errors += p.severity == ParseIssue::Severity::Error;
    if (json) {
        writeJson(model, out);
    } else {
        // Only warnings carry a "warning: " tag; errors print as FILE:LINE: MESSAGE.
        for (const ParseIssue& p : model.issues)
            out << file << ':' << p.line << ": "
                << (p.severity == ParseIssue::Severity::Error ? "" : "warning: ") << p.message
                << "\n";
    }
    // The status depends only on errors, not on --json: a file with warnings alone gives 0.
    return errors ? 1 : 0;
}

} // namespace vk
