// Timing of "velmarko layout" without its file reading: parse, byte map and table, for
// 20,000 items (spread over blocks, overlapping on 128 blocks, and in one block under 10,000
// selector keys) and for 3,000 selector scopes over one block. Run by hand; the figures go in the
// README.
#include "format/BlockLayout.h"
#include "format/FormatParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// 20,000 items, six to a block, sixty to a group: no two claim one byte.
std::string spreadItems() {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        if (i % 60 == 0)
            text += "[G" + std::to_string(i) + "]\n";
        if (i % 6 == 0)
            text += ">" + std::to_string(i / 6) + "\n";
        text += "I" + std::to_string(i) + ":val1:" + std::to_string(i % 6 + 1) + ":0:100:1\n";
    }
    return text;
}

// 20,000 items on the blocks 0 to 127 named again and again, ten groups of sixty items on each
// block: every byte is claimed many times over, and the table lists some 240,000 overlaps.
std::string overlappingItems() {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        if (i % 60 == 0)
            text += "[G" + std::to_string(i) + "]\n";
        if (i % 6 == 0)
            text += ">" + std::to_string(i / 6 % 128) + "\n";
        text += "I" + std::to_string(i) + ":val1:" + std::to_string(i % 6 + 1) + ":0:100:1\n";
    }
    return text;
}

// Items of one block, each in a group of its own selector key: alternatives, so every byte
// has thousands of claims and no overlap.
std::string itemsUnderOwnKeys(int count) {
    std::string text = "[Main]\n>1\nMode:select:1:A;B:A\n";
    for (int i = 0; i < count; ++i) {
        text += "{1:SEL:1:K" + std::to_string(i) + "\n[S" + std::to_string(i) + "]\n";
        text += "A" + std::to_string(i) + ":val1:" + std::to_string(i % 5 + 2) + ":0:9:1\n";
        text += "B" + std::to_string(i) + ":check:" + std::to_string(i % 5 + 2) + ":" +
                std::to_string(i % 8) + ":1\n";
    }
    return text;
}

double millis(const std::string& text, std::size_t& outputSize) {
    const auto start = std::chrono::steady_clock::now();
    const vk::FormModel model = vk::parseFormat(text, vk::FormatSettings{});
    const vk::BlockLayout layout = vk::buildBlockLayout(model);
    outputSize = vk::blockLayoutTable(model, layout).size();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main() {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {{"20,000 items in 3,334 blocks", spreadItems()},
                          {"20,000 items on 128 blocks, overlapping", overlappingItems()},
                          {"20,000 items of one block under 10,000 keys", itemsUnderOwnKeys(10000)},
                          {"3,000 selector scopes over one block", itemsUnderOwnKeys(3000)}};
    for (const Case& c : cases) {
        std::vector<double> runs;
        std::size_t size = 0;
        for (int run = 0; run < 5; ++run)
            runs.push_back(millis(c.text, size));
        std::sort(runs.begin(), runs.end());
        std::printf("%s: median %.1f ms (min %.1f, max %.1f), %zu bytes of table\n", c.what,
                    runs[runs.size() / 2], runs.front(), runs.back(), size);
    }
    return 0;
}
