/*
 * Checks the label search over a loaded form. find returns the indices of items whose label
 * contains the query, ignoring case, in the order they appear in the format. describe turns one
 * index into a hit that says whether the item is shown and, when it is not, what would show it.
 * The last test takes the change a hit offers and applies it through the form's own setters, so
 * describe, the setters and inVisibleGroup must agree on the same selector rules.
 */
#include "format/SettingSearch.h"
#include "tests/support/FormFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vk::test::itemIndex;

// A SEL scope driven by a list, a CHECK scope driven by a check box, a hidden item, a scope key
// no list entry gives (written in lower case), and labels in upper and lower case.
const char* const kFormat = "[Drive]\n"
                            ">$10\n"
                            "Control mode:select:1:Speed;Torque:Torque\n"
                            "Brake installed:check:2:0:0\n"
                            "Max SPEED rpm:val2:3:0:20000:6000\n"
                            "=Drive reserved:val1:6\n"
                            "{$10:SEL:1:SPEED\n"
                            "[Speed loop]\n"
                            ">$12\n"
                            "Kp speed:val2:1:0:10000:250\n"
                            "}\n"
                            "{$10:CHECK:2:0\n"
                            "[Brake]\n"
                            ">$13\n"
                            "Brake speed:val2:1\n"
                            "}\n"
                            "{$10:SEL:1:torque\n"
                            "[Lost]\n"
                            "Über speed:val1:3\n"
                            "}\n";

TEST(SettingSearch, MatchesPartOfLabelsIgnoringCaseInFileOrder) {
    vk::FormState form;
    vk::test::loadForm(form, kFormat);
    const vk::SettingSearch search(form.model());
    // The expected order follows the format text: the Drive item first, then one item from each of
    // the three scopes as they are written; the hidden Drive reserved has no "speed" in its label
    // and so is absent here.
    const std::vector<size_t> speed{itemIndex(form, "Max SPEED rpm"), itemIndex(form, "Kp speed"),
                                    itemIndex(form, "Brake speed"), itemIndex(form, "Über speed")};
    EXPECT_EQ(search.find("speed"), speed);
    EXPECT_EQ(search.find("SpEeD"), speed);
    // Case folding reaches beyond ASCII: the lower-case query matches the capital Ü of the label,
    // and the upper-case query below matches it the other way round.
    EXPECT_EQ(search.find("über"), std::vector<size_t>{itemIndex(form, "Über speed")});
    EXPECT_EQ(search.find("ÜBER"), std::vector<size_t>{itemIndex(form, "Über speed")});
    // An empty query matches nothing rather than every label.
    EXPECT_TRUE(search.find("").empty());
    EXPECT_TRUE(search.find("nothing like it").empty());
    // An item marked hidden with "=" is still found by its label.
    EXPECT_EQ(search.find("reserved"), std::vector<size_t>{itemIndex(form, "Drive reserved")});
}

TEST(SettingSearch, HiddenItemNamesTheSelectorThatShowsIt) {
    vk::FormState form;
    vk::test::loadForm(form, kFormat);
    const vk::SettingSearch search(form.model());
    struct Case {
        const char* label;
        bool shown;
        const char* text;
    };
    // Each text joins the label and the group name with an em dash, then gives the reason the item
    // is hidden: the selector's label and the entry or check state its scope needs, a hidden item,
    // or a scope key that no list entry gives.
    const Case cases[] = {
        {"Max SPEED rpm", true, "Max SPEED rpm \u2014 Drive"},
        {"Kp speed", false, "Kp speed \u2014 Speed loop \u2014 shown when Control mode is Speed"},
        {"Brake speed", false,
         "Brake speed \u2014 Brake \u2014 shown when Brake installed is checked"},
        {"Drive reserved", false, "Drive reserved \u2014 Drive \u2014 hidden item, never shown"},
        {"Über speed", false,
         "Über speed \u2014 Lost \u2014 never shown: no selector gives \"torque\""},
    };
    for (const Case& c : cases) {
        const vk::SearchHit hit = search.describe(form, itemIndex(form, c.label));
        EXPECT_EQ(hit.shown, c.shown) << c.label;
        EXPECT_EQ(hit.text(), c.text);
    }
}

// The offered change, made through the form's own setters, shows the group.
TEST(SettingSearch, OfferedChangeShowsTheGroup) {
    // Each label gets a fresh form, so a change made for the first label cannot leave the second
    // label's group already shown.
    for (const char* label : {"Kp speed", "Brake speed"}) {
        vk::FormState form;
        vk::test::loadForm(form, kFormat);
        const vk::SettingSearch search(form.model());
        const size_t item = itemIndex(form, label);
        const vk::SearchHit hit = search.describe(form, item);
        // ASSERT rather than EXPECT, since the change is dereferenced below.
        ASSERT_TRUE(hit.change) << label;
        // A check change ticks the box; any other change selects the carried entry index on the
        // carried list item.
        if (hit.change->check)
            form.setChecked(hit.change->item, true);
        else
            form.setSelected(hit.change->item, hit.change->entry);
        EXPECT_TRUE(form.inVisibleGroup(item)) << label;
        EXPECT_TRUE(search.describe(form, item).shown) << label;
    }
}

} // namespace
