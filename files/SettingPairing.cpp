#include "files/SettingPairing.h"

#include "files/SettingLabel.h"

#include <map>
#include <string>

namespace vk {

namespace {

// The items of a model by label key, in list order.
std::map<std::string, std::vector<size_t>> itemsByLabel(const FormModel& model) {
    std::map<std::string, std::vector<size_t>> byLabel;
    for (size_t i = 0; i < model.items.size(); ++i)
        if (model.items[i].control != ValueControl::None)
            byLabel[settingLabelKey(model.items[i].label)].push_back(i);
    return byLabel;
}

// The caption of the item's group, compared as labels are; with `scope`, followed by the
// selector key the group shows under ("" for a group always shown).
std::string groupKey(const FormModel& model, size_t item, bool scope) {
    const int group = model.items[item].group;
    if (group < 0 || static_cast<size_t>(group) >= model.groups.size())
        return {};
    const TGroup& g = model.groups[static_cast<size_t>(group)];
    std::string key = settingLabelKey(g.caption);
    if (scope)
        key += '\n' + upperCaseAscii(g.GROUPID);
    return key;
}

// The items of `items` by groupKey.
std::map<std::string, std::vector<size_t>> byGroup(const FormModel& model,
                                                   const std::vector<size_t>& items, bool scope) {
    std::map<std::string, std::vector<size_t>> groups;
    for (const size_t i : items)
        groups[groupKey(model, i, scope)].push_back(i);
    return groups;
}

} // namespace

SettingPairing pairSettings(const FormModel& older, const FormModel& newer) {
    SettingPairing pairing;
    pairing.oldOf.assign(newer.items.size(), std::nullopt);
    pairing.ambiguous.assign(newer.items.size(), false);
    pairing.paired.assign(older.items.size(), false);
    const auto pair = [&](size_t oldItem, size_t newItem) {
        pairing.oldOf[newItem] = oldItem;
        pairing.paired[oldItem] = true;
    };
    const auto oldByLabel = itemsByLabel(older);
    for (const auto& [label, newItems] : itemsByLabel(newer)) {
        const auto found = oldByLabel.find(label);
        if (found == oldByLabel.end())
            continue; // a setting the new file adds
        const std::vector<size_t>& oldItems = found->second;
        if (oldItems.size() == 1 && newItems.size() == 1) {
            pair(oldItems.front(), newItems.front());
            continue;
        }
        // By group caption first; groups of one caption by the selector key they show under
        // (the loop settings of each control mode, say).
        std::vector<size_t> oldLeft = oldItems;
        std::vector<size_t> newLeft = newItems;
        for (const bool scope : {false, true}) {
            const auto oldGroups = byGroup(older, oldLeft, scope);
            std::vector<size_t> oldNext, newNext;
            for (const auto& [group, newInGroup] : byGroup(newer, newLeft, scope)) {
                const auto oldInGroup = oldGroups.find(group);
                if (newInGroup.size() == 1 && oldInGroup != oldGroups.end() &&
                    oldInGroup->second.size() == 1)
                    pair(oldInGroup->second.front(), newInGroup.front());
                else
                    newNext.insert(newNext.end(), newInGroup.begin(), newInGroup.end());
            }
            for (const size_t o : oldLeft)
                if (!pairing.paired[o])
                    oldNext.push_back(o);
            oldLeft = std::move(oldNext);
            newLeft = std::move(newNext);
        }
        for (const size_t n : newLeft)
            pairing.ambiguous[n] = true;
    }
    return pairing;
}

} // namespace vk
