#pragma once
// Finding a setting by part of its label: every item of the format file, shown or not, in file
// order, with its group and, for an item whose group is hidden, the selector setting that would
// show it.
#include "format/FormState.h"
#include "format/ItemModel.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The change of one selector that makes a hidden group show: a check box to check, or a list
// entry to choose.
struct SelectorChange {
    std::size_t item = 0; // the selector's item
    bool check = false;   // true: check the box; false: choose entry `entry` of the list
    int entry = -1;
    std::string text; // "Control mode is Speed", "Brake installed is checked"
};

struct SearchHit {
    std::size_t item = 0;
    std::string group; // the caption of the item's group
    std::string label;
    bool shown = false; // the item's control is on screen (its group visible, not hidden)
    // Why a hidden item is hidden: "shown when Control mode is Speed", "hidden item, never
    // shown", "never shown: no selector gives \"fast\""; empty for a shown item.
    std::string reason;
    std::optional<SelectorChange> change; // what shows the item's group, where one change does
    // "Kp speed — Speed loop — shown when Control mode is Speed", as the list of hits shows it.
    std::string text() const;
};

// Lower-case form of UTF-8 text for comparing without regard to case: A-Z, the Latin-1 and
// Latin Extended-A letters, Greek and Cyrillic; other characters and invalid bytes stay.
std::string foldCase(std::string_view text);

class SettingSearch {
public:
    SettingSearch() = default;
    // Indexes the labels of `model` and what shows each of its groups; keeps no reference to it.
    explicit SettingSearch(const FormModel& model);

    // The items whose label contains `text` without regard to case, in file order; nothing for
    // an empty text.
    std::vector<std::size_t> find(std::string_view text) const;

    // How item `item` stands in `form` now (the form of the model indexed): shown, or hidden
    // and why, and the selector change that would show its group.
    SearchHit describe(const FormState& form, std::size_t item) const;

private:
    struct GroupReason {
        std::optional<SelectorChange> change;
        std::string reason; // why the group is hidden while it is
    };
    std::vector<std::string> m_folded;  // per item
    std::vector<GroupReason> m_reasons; // per group
};

// The selector change that shows groups of selector key `key`; nullopt where no single
// change of a selector gives that key.
std::optional<SelectorChange> selectorChangeFor(const FormModel& model, const std::string& key);

} // namespace vk
