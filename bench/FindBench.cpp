// Timing of "Edit" > "Find…" on a large form, run by hand:
//
//   find_bench [ITEMS]
//
// A form of ITEMS items (default 1,000) in groups of ten, half of the groups behind a selector,
// is indexed once; then each prefix of a few typed words is searched as one keystroke: the
// items whose label holds the text, each described as the list shows it (group, shown or why
// not, and the selector change that shows it). Prints the median, 90th percentile and maximum
// time per keystroke over 51 runs of all keystrokes: for the matching alone, and for the
// matching with every hit described.
#include "format/FormState.h"
#include "format/FormatParser.h"
#include "format/SettingSearch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 51;

std::string formatText(int items) {
    std::string text = "[Mode]\n>1\nControl mode:select:1:Speed;Torque:Torque\n";
    const char* const words[] = {"Speed", "Torque", "Current", "Ramp", "Filter"};
    for (int i = 0; i < items; ++i) {
        if (i % 10 == 0) {
            const int group = i / 10;
            text += group % 2 ? "{1:SEL:1:SPEED\n" : "}\n";
            text +=
                "[Group " + std::to_string(group) + "]\n>" + std::to_string(2 + group % 100) + "\n";
        }
        text += std::string(words[i % 5]) + " limit " + std::to_string(i) +
                ":val1:" + std::to_string(1 + i % 6) + ":0:100:5\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    vk::FormState form;
    form.load(vk::parseFormat(formatText(items), {}));
    form.ShowForm();
    const vk::SettingSearch search(form.model());

    std::vector<std::string> keystrokes;
    for (const std::string word : {"speed", "LIMIT 99", "ramp", "nothing"})
        for (size_t n = 1; n <= word.size(); ++n)
            keystrokes.push_back(word.substr(0, n));

    std::vector<double> perKey;
    std::vector<double> findOnly;
    size_t hits = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (const std::string& text : keystrokes) {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<size_t> found = search.find(text);
            const auto matched = std::chrono::steady_clock::now();
            std::vector<vk::SearchHit> shown;
            shown.reserve(found.size());
            for (const size_t item : found)
                shown.push_back(search.describe(form, item));
            const auto end = std::chrono::steady_clock::now();
            hits += shown.size();
            perKey.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            findOnly.push_back(std::chrono::duration<double, std::milli>(matched - start).count());
        }
    }
    std::printf("%d items, %zu keystrokes x %d runs (%zu hits)\n", items, keystrokes.size(), kRuns,
                hits);
    for (auto* figures : {&findOnly, &perKey}) {
        std::sort(figures->begin(), figures->end());
        std::printf("%s: median %.3f ms, 90th percentile %.3f ms, max %.3f ms\n",
                    figures == &findOnly ? "matching per keystroke"
                                         : "matching and describing every hit per keystroke",
                    (*figures)[figures->size() / 2], (*figures)[figures->size() * 9 / 10],
                    figures->back());
    }
    return 0;
}
