#include "format/SettingSearch.h"

namespace vk {

namespace {

// Lower case of a code point of the alphabets a label is likely to use; others unchanged.
char32_t lowerCodePoint(char32_t c) {
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c == 0x178)
        return 0xFF;
    // Latin Extended-A: pairs of upper and lower case, upper first.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? c + 1 : c;
    return c;
}

// The item that a selector's key comes from: the last item of its triple with the selector's
// kind of control, as the layout takes it.
std::optional<std::size_t> selectorItem(const FormModel& model, const TSelID& selector,
                                        ValueControl control) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < model.items.size(); ++i) {
        const TItem& item = model.items[i];
        if (item.BLOCKNUM == selector.BLOCKID && item.BLOCKPOS == selector.BYTENUM &&
            item.BYTEPOS == selector.BITNUM && item.control == control)
            found = i;
    }
    return found;
}

} // namespace

std::string foldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 'A' && b <= 'Z') {
            out += static_cast<char>(b - 'A' + 'a');
        } else if (b >= 0xC2 && b <= 0xDF && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // Every letter folded here and its lower case take two bytes.
            const char32_t c = lowerCodePoint(((b & 0x1Fu) << 6) |
                                              (static_cast<unsigned char>(text[i + 1]) & 0x3Fu));
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

SettingSearch::SettingSearch(const FormModel& model) {
    m_folded.reserve(model.items.size());
    for (const TItem& item : model.items)
        m_folded.push_back(foldCase(item.label));
    // What shows a group depends on the model alone: worked out once, not per keystroke.
    m_reasons.reserve(model.groups.size());
    for (const TGroup& group : model.groups) {
        GroupReason r;
        r.change = selectorChangeFor(model, group.GROUPID);
        if (r.change)
            r.reason = "shown when " + r.change->text;
        else if (group.GROUPID == "*")
            r.reason = "shown while a selector has no choice";
        else
            r.reason = "never shown: no selector gives \"" + group.GROUPID + "\"";
        m_reasons.push_back(std::move(r));
    }
}

std::vector<std::size_t> SettingSearch::find(std::string_view text) const {
    std::vector<std::size_t> hits;
    if (text.empty())
        return hits;
    const std::string needle = foldCase(text);
    for (std::size_t i = 0; i < m_folded.size(); ++i)
        if (m_folded[i].find(needle) != std::string::npos)
            hits.push_back(i);
    return hits;
}

std::optional<SelectorChange> selectorChangeFor(const FormModel& model, const std::string& key) {
    // A CHECK key names its selector; a SEL key is only a value, which the first selector whose
    // list holds that entry can give.
    for (const TSelID& selector : model.selectors) {
        if (selector.SELTYPE == "CHECK" &&
            checkKey(selector.BLOCKID, selector.BYTENUM, selector.BITNUM, true) == key) {
            if (const auto item = selectorItem(model, selector, ValueControl::Check))
                return SelectorChange{*item, true, -1, model.items[*item].label + " is checked"};
        }
    }
    for (const TSelID& selector : model.selectors) {
        if (selector.SELTYPE != "SEL")
            continue;
        const auto item = selectorItem(model, selector, ValueControl::List);
        if (!item)
            continue;
        const TItem& list = model.items[*item];
        for (std::size_t e = 0; e < list.entries.size(); ++e)
            if (upperCaseAscii(list.entries[e]) == key)
                return SelectorChange{*item, false, static_cast<int>(e),
                                      list.label + " is " + list.entries[e]};
    }
    return std::nullopt;
}

SearchHit SettingSearch::describe(const FormState& form, std::size_t item) const {
    const FormModel& model = form.model();
    const TItem& it = model.items[item];
    SearchHit hit;
    hit.item = item;
    hit.label = it.label;
    const auto group = static_cast<std::size_t>(it.group);
    const bool hasGroup = it.group >= 0 && group < model.groups.size();
    if (hasGroup)
        hit.group = model.groups[group].caption;
    const bool groupShown = form.inVisibleGroup(item);
    hit.shown = groupShown && !it.HIDDEN;
    if (it.HIDDEN) {
        hit.reason = "hidden item, never shown";
    } else if (!groupShown && hasGroup && group < m_reasons.size()) {
        hit.change = m_reasons[group].change;
        hit.reason = m_reasons[group].reason;
    }
    return hit;
}

std::string SearchHit::text() const {
    std::string out = label;
    if (!group.empty())
        out += " \u2014 " + group;
    if (!reason.empty())
        out += " \u2014 " + reason;
    return out;
}

} // namespace vk
