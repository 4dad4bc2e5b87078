/*
 * Turns a format text into a FormModel in one pass. Each line is dispatched on its first character
 * to setting, read offset, block, group, layout, selector or item handling, and these update
 * running state (current block, selector key, column and item cursor) that later lines inherit.
 * Item lines are split field by field at colons and placed in the latest group box, which grows
 * the box and the window extents. Problems become errors or warnings tagged with their line, and
 * parsing goes on past every bad line. finish() sizes the client area and merges block request
 * faults in line order.
 */
#include "format/FormatParser.h"

#include "base/IntegerConversion.h"
#include "base/IoError.h"
#include "base/PrintableText.h"
#include "format/BlockRequestCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace vk {

namespace {

// Text of `s` from the 1-based character `first`, at most `count` characters.
std::string_view chars(std::string_view s, size_t first, size_t count) {
    // first is 1-based, so a first of 0 wraps around and yields empty text; chars("<123", 2, 10)
    // gives "123".
    if (first - 1 >= s.size())
        return {};
    return s.substr(first - 1, count);
}

std::string_view trim(std::string_view s) {
    size_t b = 0;
    // Every byte at or below space counts as white space, control characters included; bytes above
    // 127 are compared unsigned, so they are kept.
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    size_t e = s.size();
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

bool isBlank(std::string_view s) {
    return trim(s).empty();
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Text before the first ":" and the text after it; nullopt for the rest when there is no ":".
struct Split {
    std::string_view before;
    std::optional<std::string_view> after;
};

Split splitColon(std::string_view s) {
    const size_t p = s.find(':');
    if (p == std::string_view::npos)
        return {s, std::nullopt};
    return {s.substr(0, p), s.substr(p + 1)};
}

std::string_view dropFirst(std::string_view s, size_t n) {
    return n >= s.size() ? std::string_view{} : s.substr(n);
}

class Parser {
public:
    Parser(const FormatSettings& carried, const LayoutMetrics& metrics, const FixedGeometry& fixed)
        : m_metrics(metrics), m_fixed(fixed) {
        // Carried settings survive except these four, which each text resets before its own lines
        // can set them.
        m_model.settings = carried;
        FormatSettings& s = m_model.settings;
        s.READ_ON_CONNECT = false;
        s.REPEAT_TIME = 0;
        s.timerInterval = 100;
        s.REC_REPEAT = 20;
        m_groupTop = firstGroupTop();
        m_colPos = fixed.readLeft;
    }

    FormModel run(std::string_view text) {
        for (std::string_view line : splitLines(text)) {
            ++m_lineCount;
            // handleLine reads the first character, so empty lines never reach it; they still
            // count toward line numbers.
            if (!line.empty())
                handleLine(line);
        }
        finish();
        return std::move(m_model);
    }

private:
    int firstGroupTop() const { return m_fixed.readTop + m_fixed.readHeight + 10; }

    void report(std::string message) {
        m_model.issues.push_back({m_lineCount, std::move(message), ParseIssue::Severity::Error});
    }
    void warn(std::string message) {
        m_model.issues.push_back({m_lineCount, std::move(message), ParseIssue::Severity::Warning});
    }
    // A line the parser passes over without any effect is named, so that a typing error does
    // not go unnoticed; the form is built as without the line.
    void skipped(const std::string& why) { warn(why + "; the line is skipped"); }
    static std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

    // A setting or block line with a control character other than a tab (a NUL, say) is not
    // what its author sees in an editor: it is reported as an error and skipped, never read in
    // part. True when the line holds one.
    bool controlCharacter(std::string_view line) {
        const auto at = std::find_if(line.begin(), line.end(), [](char c) {
            const auto code = static_cast<unsigned char>(c);
            // Tab is the only control character allowed, and DEL (127) counts as one; the reported
            // position is 1-based.
            return (code < 32 && c != '\t') || code == 127;
        });
        if (at == line.end())
            return false;
        const std::string code = printableText(std::string_view(&*at, 1));
        const char* kind = line[0] == '>'   ? "block line"
                           : line[0] == '<' ? "read offset line"
                                            : "setting line";
        std::string why = "control character " + code + " at character " +
                          std::to_string(at - line.begin() + 1) + " of a " + kind +
                          "; the line is skipped";
        if (line[0] == '>' && m_blockNum)
            why += ", and the items after it stay in block " + blockNumberText(*m_blockNum);
        report(why);
        return true;
    }

    void handleLine(std::string_view line) {
        FormatSettings& s = m_model.settings;
        // Only setting, read offset and block lines are screened for control characters; other
        // lines go straight to their handlers.
        if ((line[0] == '!' || line[0] == '<' || line[0] == '>') && controlCharacter(line))
            return;
        switch (line[0]) {
        case ';':
        case '#':
            return;
        case '!':
            settingLine(line);
            return;
        case '@':
            s.HEADERSTR = std::string(line.substr(1));
            return;
        case '<':
            // Only characters 2 to 11 are read, so at most ten characters of the number count. A
            // good read offset also records its line in the model.
            if (auto v = toInt32(chars(line, 2, 10))) {
                s.READOFFSET = *v;
                m_model.readOffsetLine = m_lineCount;
            } else {
                skipped("read offset " + quoted(line.substr(1)) + " is not a number");
            }
            return;
        case '>':
            if (auto v = toInt32(chars(line, 2, 10))) {
                m_blockNum = *v;
                m_model.blocks.push_back(*v);
                m_model.blockLines.push_back(m_lineCount);
                // A good block line sets the block for every item up to the next good block line.
                // A repeated number is pushed again, so it appears twice in the model's blocks.
                warnUnreachableBlock(*v);
            } else {
                std::string why = "block number " + quoted(line.substr(1)) +
                                  " is not a number; the line is skipped";
                if (m_blockNum)
                    why += ", and the items after it stay in block " + blockNumberText(*m_blockNum);
                warn(why);
            }
            return;
        case '[':
            groupLine(line);
            return;
        case '&':
            layoutLine(line);
            return;
        case '{':
            selectorLine(line);
            return;
        case '}':
            // A closing brace clears the key, so later groups carry an empty GROUPID, which
            // ShowForm shows for any key.
            s.selectorKey.clear();
            return;
        default:
            itemLine(line);
        }
    }

    // Answers with $55 in byte 7 are dropped on arrival, so a block whose write confirmation
    // (the block's low byte) or read answer (block plus read offset, low byte) carries $55
    // never gets that answer: every cycle gives the block up.
    void warnUnreachableBlock(int32_t block) {
        // Only the low eight bits are compared, so blocks 256 apart share the verdict. The read
        // check uses the read offset in force at this line, and a later read offset line does not
        // revisit it.
        const auto low = [](int64_t v) { return static_cast<uint8_t>(v & 0xFF); };
        const bool noWrite = low(block) == kUnreachableBlockByte;
        const bool noRead =
            low(static_cast<int64_t>(block) + m_model.settings.READOFFSET) == kUnreachableBlockByte;
        if (!noWrite && !noRead)
            return;
        const std::string what = noWrite && noRead ? "read or written"
                                 : noWrite         ? "written"
                                                   : "read";
        warn("block " + blockNumberText(block) + " can never be " + what +
             ": its answers carry $55 in byte 7, which the exchange drops");
    }

    void settingLine(std::string_view line) {
        if (line.size() < 2) {
            skipped("setting line \"!\" names no setting");
            return;
        }
        FormatSettings& s = m_model.settings;
        // OR-ing 0x20 folds an ASCII capital to lower case, so "!V" and "!v" are one setting.
        // "!RC" or "!rc" turns on reading on connect before "!R" is tried as a number.
        const char letter = static_cast<char>(line[1] | 0x20);
        if (letter == 'r' && line.size() >= 3 && (line[2] == 'C' || line[2] == 'c')) {
            s.READ_ON_CONNECT = true;
            return;
        }
        if (letter == 'd') // "!D" serves only the device check
            return;
        if (std::string_view("vprtc").find(letter) == std::string_view::npos) {
            skipped("unknown setting " + quoted(line.substr(0, 2)));
            return;
        }
        // The number starts right after the letter, with at most ten characters read; "!t250" sets
        // a 250 ms timer.
        const std::optional<int32_t> v = toInt32(chars(line, 3, 10));
        if (!v) {
            skipped("setting " + quoted(line.substr(0, 2)) + ": " + quoted(line.substr(2)) +
                    " is not a number");
            return;
        }
        switch (letter) {
        case 'v':
            s.VELMARKODEV = *v;
            break;
        case 'p':
            s.VELMARKOPROD = *v;
            break;
        case 'r':
            s.REPEAT_TIME = *v;
            break;
        case 't':
            s.timerInterval = *v;
            // A zero or negative interval is still stored; it only draws a warning.
            if (*v <= 0)
                warn("a timer interval of " + std::to_string(*v) +
                     " ms is no interval: the cycle runs at 1 ms");
            break;
        case 'c':
            s.REC_REPEAT = *v;
            break;
        default:
            break;
        }
    }

    void groupLine(std::string_view line) {
        // Opening a group closes the previous one. Its width becomes m_horMax, the widest item
        // reach so far across all groups, and the next box starts below it unless a "&group" line
        // has just begun a new column.
        if (!m_model.groups.empty()) {
            TGroup& prev = m_model.groups.back();
            prev.box.width = m_horMax;
            if (!m_first)
                m_groupTop += prev.box.height;
        }
        TGroup g;
        // The caption is the line without its first and last characters; a line of just "[" gives
        // an empty caption.
        g.caption = std::string(line.size() >= 2 ? line.substr(1, line.size() - 2) : "");
        g.GROUPID = m_model.settings.selectorKey;
        g.COL = m_col;
        // A new box starts 100 by 50 at the column's left and the running top; place() only ever
        // grows it.
        g.box = {m_colPos, m_groupTop, 100, 50};
        g.line = m_lineCount;
        m_model.groups.push_back(std::move(g));
        m_first = false;
        m_itemTop = 2;
        m_itemLeft = 5;
    }

    void layoutLine(std::string_view line) {
        const std::string word = upperCaseAscii(trim(line.substr(1, 80)));
        if (word == "GROUP") {
            // A new column starts at left m_horMax with its first box back at the top, and its
            // number rises by one for ShowForm's column test.
            m_colPos = m_horMax;
            m_groupTop = firstGroupTop();
            ++m_col;
            m_first = true;
        } else if (word == "ITEM") {
            if (m_model.groups.empty()) {
                report("layout line \"item\" before the first group line");
                return;
            }
            // Items after "&item" continue in a second column inside the current box, starting 5
            // pixels left of its present right edge, back at the top.
            m_itemLeft = m_model.groups.back().box.width - 5;
            m_itemTop = 2;
        } else {
            skipped("layout line " + quoted(line) + " is neither \"&group\" nor \"&item\"");
        }
    }

    void selectorLine(std::string_view line) {
        FormatSettings& s = m_model.settings;
        const auto tooShort = [&] {
            skipped("selector line " + quoted(line) +
                    " has fewer than four fields (block:kind:byte:value)");
        };
        // "{3:SEL:4:FAST" gives block 3, kind SEL, byte 4 and key "FAST"; "{3:CHECK:4:2" gives bit
        // 2 and a key built by checkKey.
        const Split a = splitColon(line.substr(1));
        if (!a.after)
            return tooShort();
        const std::optional<int32_t> block = toInt32(a.before);
        if (!block)
            return skipped("selector block " + quoted(a.before) + " is not a number");
        const Split b = splitColon(*a.after);
        if (!b.after)
            return tooShort();
        const std::string kind = upperCaseAscii(b.before);
        const Split c = splitColon(*b.after);
        if (!c.after)
            return tooShort();
        const std::optional<int32_t> byte = toInt32(c.before);
        if (!byte)
            return skipped("selector byte " + quoted(c.before) + " is not a number");
        int32_t bit = 0;
        if (kind == "SEL") {
            s.selectorKey = std::string(trim(*c.after));
        } else if (kind == "CHECK") {
            const std::optional<int32_t> v = toInt32(trim(*c.after));
            if (!v)
                return skipped("selector bit " + quoted(*c.after) + " is not a number");
            bit = *v;
            s.selectorKey = checkKey(*block, *byte, bit, true);
        } else {
            warn("selector kind " + quoted(b.before) +
                 " is neither SEL nor CHECK; the line chooses no groups");
        }
        // A selector is recorded once per block, byte and bit, whatever its kind, and the first
        // line's kind is kept. SEL selectors always have bit 0, and an unknown kind is recorded
        // too while the current key stays as it was.
        const bool known =
            std::any_of(m_model.selectors.begin(), m_model.selectors.end(), [&](const TSelID& t) {
                return t.BLOCKID == *block && t.BYTENUM == *byte && t.BITNUM == bit;
            });
        if (!known)
            m_model.selectors.push_back({*block, *byte, bit, kind, ""});
    }

    void itemLine(std::string_view line) {
        // 1. Label.
        const Split first = splitColon(line);
        // A line with no colon at all is not an item: a blank line passes silently, and anything
        // else is skipped with a warning.
        if (!first.after) {
            if (!isBlank(line))
                skipped(quoted(line) + " has no \":\" after a label");
            return;
        }
        if (first.before.empty()) {
            skipped("item line without a label");
            return;
        }
        TItem item;
        std::string_view label = first.before;
        // A leading '=' makes the item hidden: it is parsed and kept, but place() gives it no room
        // and Clear_Fields leaves it alone.
        if (label[0] == '=') {
            item.HIDDEN = true;
            label.remove_prefix(1);
        }
        // 2. Type: the text before the next ":", or all of the rest when it has none.
        std::string_view r = *first.after;
        const Split t = splitColon(r);
        item.type = std::string(t.before);
        if (t.after)
            r = *t.after;
        const std::string_view type = item.type;
        const bool isVal = startsWith(type, "val");
        const bool isCheck = startsWith(type, "check");
        const bool isSelect = startsWith(type, "select");
        const bool isSelgroup = startsWith(type, "selgroup");
        // isSel also holds for select and selgroup, so a type such as "selx" gets past this test
        // and is reported only later, near the end of the item.
        const bool isSel = startsWith(type, "sel");
        if (!isVal && !isCheck && !isSel) {
            report("unknown item type \"" + item.type + "\"");
            return;
        }
        // 3. Size digit of a val type.
        if (isVal) {
            // The size is the single character after "val", so "val2" gives 2.
            const std::optional<int32_t> size = toInt32(chars(type, 4, 1));
            if (!size) {
                skipped("type " + quoted(type) + " has no size digit");
                return;
            }
            item.SIZE = *size;
        }
        // 4. Position.
        // Fields that cannot be read take a value all the same; each is named once the label is
        // known.
        std::vector<std::string> unread;
        const Split p = splitColon(r);
        // When the rest has no colon, or starts with one, the whole rest is taken as the position;
        // "5:0:255" gives 5 and "7" gives 7.
        const std::string_view posField = (!p.after || r.substr(0, 1) == ":") ? r : p.before;
        const std::optional<int32_t> pos = toInt32(posField);
        item.BLOCKPOS = pos.value_or(0);
        if (!pos && !isSelgroup)
            unread.push_back(t.after ? "position " + quoted(posField) +
                                           " is not a number; "
                                           "position 0 is taken"
                                     : std::string("it has no position; position 0 is taken"));
        r = dropFirst(r, 2);
        // 5. Bit of a check item.
        if (isCheck) {
            // The bit is one character, so "check:3:7" gives position 3 and bit 7.
            const std::optional<int32_t> bit = toInt32(r.substr(0, 1));
            item.BYTEPOS = bit.value_or(0);
            if (!bit)
                unread.push_back(!t.after || r.empty()
                                     ? std::string("it has no bit; bit 0 is taken")
                                     : "bit " + quoted(r.substr(0, 1)) +
                                           " is not a number; bit 0 is taken");
            r = dropFirst(r, 2);
        }
        // 6. Entries of a list.
        if (isSelect || isSelgroup) {
            const Split e = splitColon(r);
            const bool all = !e.after || r.substr(0, 1) == ":";
            // Entries are the semicolon-separated text up to the next colon, or all the rest. A
            // selgroup's position is then forced to -1, which is why no unread-position warning
            // was given for it.
            item.entries = splitEntries(all ? r : e.before);
            r = all ? std::string_view{} : *e.after;
            if (isSelgroup)
                item.BLOCKPOS = -1;
        }
        // 7. Range of a val item.
        if (isVal && r.size() > posField.size()) {
            // The range is read only while more text remains than the position field took. Then
            // MIN:MAX:default follows: "3:0:255:10" gives position 3, minimum 0, maximum 255 and
            // default "10", the default being all the text left, untrimmed, unless blank.
            const Split lo = splitColon(r);
            if (lo.after) {
                if (auto v = toInt32(lo.before))
                    item.RANGE.MIN = *v;
                else if (!isBlank(lo.before))
                    unread.push_back("minimum " + quoted(lo.before) +
                                     " is not a number; the range has no minimum");
                r = *lo.after;
            }
            const Split hi = splitColon(r);
            const std::string_view hiField = (!hi.after || r.substr(0, 1) == ":") ? r : hi.before;
            // A blank bound leaves the range's own default in place and gives no warning.
            if (auto v = toInt32(hiField))
                item.RANGE.MAX = *v;
            else if (!isBlank(hiField))
                unread.push_back("maximum " + quoted(hiField) +
                                 " is not a number; the range has no maximum");
            r = hi.after ? *hi.after : std::string_view{};
        }
        // 8. Default.
        if (!isBlank(r))
            item.DEF_VAL = std::string(r);
        // 9. Display format.
        if (!label.empty() && (label.back() == '$' || label.back() == '%')) {
            // A trailing '$' or '%' on the label becomes the display format and is cut from it, so
            // "Mode$" gives label "Mode" with VALTYPE "$".
            item.VALTYPE = std::string(1, label.back());
            label.remove_suffix(1);
        }
        item.label = std::string(label);
        for (const std::string& why : unread)
            warn("item " + quoted(item.label) + ": " + why);
        item.control = isVal     ? ValueControl::Edit
                       : isCheck ? ValueControl::Check
                                 : ValueControl::List;
        item.line = m_lineCount;
        item.SELID = m_model.settings.selectorKey;
        // An item needs a group box to stand in and a block to belong to.
        if (m_model.groups.empty()) {
            // These checks come after the unread-field warnings, so a misplaced item still has its
            // fields reported before it is dropped.
            report("item line before the first group line");
            return;
        }
        if (!m_blockNum) {
            report("item line before the first block line");
            return;
        }
        item.BLOCKNUM = *m_blockNum;
        item.group = static_cast<int>(m_model.groups.size()) - 1;
        // The item is still kept and placed; this gives only a warning.
        if (!itemFitsMessage(item))
            warn("item \"" + item.label +
                 "\" lies outside bytes 1 to 6 of its block's message; "
                 "it is never read or written");
        if (isSel && !isSelect && !isSelgroup)
            report("unknown item type \"" + item.type + "\"");
        warnIndistinctEntries(item);
        place(item);
        m_model.items.push_back(std::move(item));
    }

    // A snapshot stores a list's value as the chosen entry's text and finds it again without
    // regard to case, so entries that differ only in case, or repeat, come back as the first.
    void warnIndistinctEntries(const TItem& item) {
        std::unordered_map<std::string, std::vector<std::size_t>> byText;
        std::vector<std::string> order; // each case-blind text once, by its first entry
        for (std::size_t e = 0; e < item.entries.size(); ++e) {
            std::string key = upperCaseAscii(item.entries[e]);
            std::vector<std::size_t>& same = byText[key];
            if (same.empty())
                order.push_back(std::move(key));
            same.push_back(e);
        }
        std::string sets;
        for (const std::string& key : order) {
            const std::vector<std::size_t>& same = byText[key];
            if (same.size() < 2)
                continue;
            std::string set;
            // Entries "On", "ON" and "on" make the set "On", "ON" and "on"; sets are joined with
            // semicolons in the order their first entry appeared.
            for (std::size_t k = 0; k < same.size(); ++k)
                set += (k == 0                 ? ""
                        : k + 1 == same.size() ? " and "
                                               : ", ") +
                       ("\"" + item.entries[same[k]] + "\"");
            sets += (sets.empty() ? "" : "; ") + set;
        }
        if (!sets.empty())
            warn("list \"" + item.label + "\": a snapshot cannot tell apart the entries " + sets +
                 " (it names an entry by its text, without regard to case)");
    }

    static std::vector<std::string> splitEntries(std::string_view list) {
        std::vector<std::string> out;
        // A trailing semicolon adds no empty entry, but two in a row do: "a;;b" gives "a", "" and
        // "b".
        while (!list.empty()) {
            const size_t p = list.find(';');
            out.emplace_back(list.substr(0, p));
            list = p == std::string_view::npos ? std::string_view{} : list.substr(p + 1);
        }
        return out;
    }

    // Controls of one item inside its box, and the growth of the box, the row and the extents.
    void place(TItem& item) {
        TGroup& g = m_model.groups.back();
        // The edit width follows the display format: a '$' field of size 2 is 16*2+10 = 42 pixels,
        // a '%' field of size 1 is 64+10 = 74, and any other field is 60.
        int editWidth = 60;
        if (item.VALTYPE == "$")
            editWidth = 16 * item.SIZE + 10;
        else if (item.VALTYPE == "%")
            editWidth = 64 * item.SIZE + 10;
        item.labelRect = {m_itemLeft, m_itemTop, 0, m_metrics.labelHeight};
        // The control sits 100 pixels right of the label. Widths are measured from the box's left
        // edge, so newWidth is the box width this item needs.
        const int controlLeft = m_itemLeft + 100;
        int newWidth = 0;
        switch (item.control) {
        case ValueControl::Edit:
            item.controlRect = {controlLeft, m_itemTop - 2, editWidth, m_metrics.editHeight};
            newWidth = controlLeft + editWidth + 15;
            break;
        case ValueControl::Check:
            // The check box sits 2 pixels down in its panel; the panel holds all of it.
            item.controlRect = {controlLeft, m_itemTop, 20,
                                kCheckBoxTop + m_metrics.checkBoxHeight};
            newWidth = controlLeft + 20 + 30;
            break;
        default:
            item.controlRect = {controlLeft, m_itemTop - 2, 90, m_metrics.editHeight};
            newWidth = controlLeft + 90 + 15;
            break;
        }
        // A hidden item keeps its rectangles but takes no room: the cursor does not move and no
        // box or extent grows.
        if (item.HIDDEN)
            return;
        g.box.width = std::max(g.box.width, newWidth);
        g.box.height = std::max(g.box.height, m_itemTop + m_metrics.labelHeight + 35);
        // Each visible item moves the cursor down one label height plus 12, and the box keeps at
        // least 35 pixels below that item's top plus a label height.
        m_itemTop += m_metrics.labelHeight + 12;
        m_horMax = std::max(m_horMax, newWidth);
        m_vertMax = std::max(m_vertMax, g.box.top + g.box.height + 35);
    }

    void finish() {
        // The client width is at least the connect area's right edge plus 10. Only when no box
        // reached below the read area does the height fall back to that area, a 10 gap, the
        // version line and 5 more.
        const int minWidth = m_fixed.connectLeft + m_fixed.connectWidth + 10;
        if (minWidth > m_horMax)
            m_horMax = minWidth;
        if (m_fixed.readTop + m_fixed.readHeight > m_vertMax)
            m_vertMax = m_fixed.readTop + m_fixed.readHeight + 10 + m_fixed.versionHeight + 5;
        m_model.clientWidth = m_horMax;
        m_model.clientHeight = m_vertMax;
        // Requests are judged by the read offset in force at the end, which every block's
        // request carries, whatever line set it.
        const std::vector<ParseIssue> faults = blockRequestFaults(m_model);
        if (!faults.empty()) {
            m_model.issues.insert(m_model.issues.end(), faults.begin(), faults.end());
            // Issues are re-sorted so everything stays in line order; the stable sort keeps each
            // line's earlier findings ahead of the added faults.
            std::stable_sort(
                m_model.issues.begin(), m_model.issues.end(),
                [](const ParseIssue& a, const ParseIssue& b) { return a.line < b.line; });
        }
    }

    FormModel m_model;
    LayoutMetrics m_metrics;
    FixedGeometry m_fixed;
    int m_lineCount = 0;
    // Empty until the first good block line; item lines before then are reported and dropped.
    std::optional<int32_t> m_blockNum;
    int m_groupTop = 0;
    int m_colPos = 0;
    int m_col = 0;
    // True for the first group of a column, so that group starts at the column top instead of
    // below the previous group.
    bool m_first = true;
    int m_itemTop = 2;
    int m_itemLeft = 5;
    // m_horMax is the widest item reach in any group, and m_vertMax the lowest box bottom plus 35.
    // Together they give box widths, column starts and the client size.
    int m_horMax = 0;
    int m_vertMax = 0;
};

} // namespace

// Each call builds a fresh Parser, so running state never passes between texts; only the settings
// in `carried` do.
FormModel parseFormat(std::string_view text, const FormatSettings& carried,
                      const LayoutMetrics& metrics, const FixedGeometry& fixed) {
    return Parser(carried, metrics, fixed).run(text);
}

// Only errors are listed, in the model's order, each prefixed with the file name and its line.
std::vector<std::string> formatErrorLines(const FormModel& model, const std::string& file) {
    std::vector<std::string> lines;
    for (const ParseIssue& issue : model.issues)
        if (issue.severity == ParseIssue::Severity::Error)
            lines.push_back(file + " line " + std::to_string(issue.line) + ": " + issue.message);
    return lines;
}

FormModel loadFormatFile(const std::string& path, const FormatSettings& carried,
                         const LayoutMetrics& metrics, const FixedGeometry& fixed) {
    // The whole file is read first and then parsed exactly as parseFormat does.
    return parseFormat(readTextFile(path), carried, metrics, fixed);
}

} // namespace vk
