#pragma once
// The item model built from a format description file: the groups of the form, the items in
// them with their place in the board's blocks, the selectors, the blocks to exchange and the
// exchange settings. Positions and sizes are pixels; control positions are relative to their
// group box.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The toolkit's own sizes that the layout adds its constants to.
// Place of a check box inside the panel that holds it and carries its mark.
inline constexpr int kCheckBoxLeft = 4;
inline constexpr int kCheckBoxTop = 2;

struct LayoutMetrics {
    int labelHeight = 15;    // one line of label text
    int checkBoxHeight = 17; // a check box without caption
    int editHeight = 23;     // drawn height of edit fields and lists (not part of the arithmetic)
};

// Geometry of the main window's fixed controls that the layout reads.
struct FixedGeometry {
    int readLeft = 32; // B_read
    int readTop = 72;
    int readHeight = 27;
    int connectLeft = 291; // B_connect
    int connectWidth = 96;
    int versionHeight = 15; // Version label
};

struct TRANGE {
    int32_t MIN = -2147483647;
    int32_t MAX = 2147483647;
};

enum class ValueControl { None, Edit, Check, List };

struct TItem {
    std::string label; // caption as shown: without "=" and without the display character
    std::string type;  // the type field as written
    ValueControl control = ValueControl::None;
    std::string VALTYPE; // "", "$" or "%"
    int32_t BLOCKNUM = 0;
    int32_t SIZE = 0;
    int32_t BLOCKPOS = 0; // -1 for selgroup items, which are not stored on the board
    int32_t BYTEPOS = 0;  // bit number of check items
    TRANGE RANGE;
    bool HIDDEN = false;
    std::string SELID;
    std::string DEF_VAL;
    std::vector<std::string> entries; // list entries of select/selgroup items
    int group = -1;                   // PARENT: index into FormModel::groups
    int line = 0;                     // line of the format file
    Rect labelRect;                   // box-relative; width 0 means automatic
    Rect controlRect;                 // edit field, check box panel or list, box-relative
};

struct TGroup {
    std::string caption;
    std::string GROUPID; // selector key in force at the group line; empty: always shown
    int32_t COL = 0;
    Rect box; // size final after parsing; left/top provisional until the form is shown
    int line = 0;
};

struct TSelID {
    int32_t BLOCKID = 0;
    int32_t BYTENUM = 0; // -1 names a selgroup item
    int32_t BITNUM = 0;
    std::string SELTYPE; // "SEL" or "CHECK" (any other kind as written, upper case)
    std::string SELID;   // not used
};

// Exchange settings and the values a parse carries over from the previous one.
struct FormatSettings {
    int32_t VELMARKODEV = 0;  // kept across parses
    int32_t VELMARKOPROD = 0; // kept across parses
    int32_t REPEAT_TIME = 0;
    bool READ_ON_CONNECT = false;
    int32_t timerInterval = 100; // Timer1, milliseconds
    int32_t REC_REPEAT = 20;
    std::string HEADERSTR;    // kept across parses
    int32_t READOFFSET = 128; // kept across parses
    std::string selectorKey;  // kept across parses: a file may end inside a scope
};

struct ParseIssue {
    enum class Severity { Error, Warning };
    int line = 0;
    std::string message;
    Severity severity = Severity::Error;
};

struct FormModel {
    std::vector<TItem> items;      // ITEMLIST
    std::vector<TGroup> groups;    // GROUPBOXLIST
    std::vector<TSelID> selectors; // SELLIST
    std::vector<int32_t> blocks;   // BLOCKIDS
    std::vector<int> blockLines;   // the line of each entry of blocks
    int readOffsetLine = 0;        // the "<" line that set the read offset; 0: set before the parse
    FormatSettings settings;
    std::vector<ParseIssue> issues; // errors are shown to the user, warnings only by `check`
    int clientWidth = 0;            // window client size at the end of the parse
    int clientHeight = 0;
};

// The check key of a CHECK selector in the given state: "%2x%d%d%s" with the block in
// upper-case hexadecimal padded with blanks to two characters, "-1" checked, "0" unchecked.
std::string checkKey(int32_t block, int32_t byte, int32_t bit, bool checked);

// A block number as the tool writes it in messages and listings: "$" and upper-case hexadecimal,
// at least two digits ("$05", "$1A", "$100").
std::string blockNumberText(int32_t block);

// Selector kinds and keys compare in upper case, letters a to z only.
std::string upperCaseAscii(std::string_view text);

// True when the item's bytes lie inside bytes 1 to 6 of a message, so that the exchange may
// read and write them. Items that fail are kept in the form but never exchanged.
bool itemFitsMessage(const TItem& item);

} // namespace vk
