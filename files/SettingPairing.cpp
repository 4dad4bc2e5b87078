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

std::string groupKey(const FormModel& model, size_t item) {
    const int group = model.items[item].group;
    if (group < 0 || static_cast<size_t>(group) >= model.groups.size())
        return {};
    return settingLabelKey(model.groups[static_cast<size_t>(group)].caption);
}

// The items of `items` by the key of their group's caption.
std::map<std::string, std::vector<size_t>> byGroup(const FormModel& model,
                                                   const std::vector<size_t>& items) {
    std::map<std::string, std::vector<size_t>> groups;
    for (const size_t i : items)
        groups[groupKey(model, i)].push_back(i);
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
        const auto oldGroups = byGroup(older, oldItems);
        for (const auto& [group, newInGroup] : byGroup(newer, newItems)) {
            const auto oldInGroup = oldGroups.find(group);
            if (newInGroup.size() == 1 && oldInGroup != oldGroups.end() &&
                oldInGroup->second.size() == 1) {
                pair(oldInGroup->second.front(), newInGroup.front());
                continue;
            }
            for (const size_t n : newInGroup)
                pairing.ambiguous[n] = true;
        }
    }
    return pairing;
}

} // namespace vk
