// Timing of the label check of a snapshot, run by hand:
//
//   label_check_bench [ITEMS]
//
// A form of ITEMS settings (default 2,000: in 125 blocks, each with eight check boxes, a list, a
// two-byte and a one-byte number and five more check boxes) and its snapshot of as many lines,
// a few of them relabelled. Measured, as the median and the maximum of 51 runs each:
//   - the load of the snapshot into the form, as File > Load and velmarko write run it;
//   - the label check of the loaded lines (what write, verify and diff add to the load);
//   - the label check of the snapshot text before a load (parse and places included).
#include "files/Snapshot.h"
#include "files/SnapshotLabelCheck.h"
#include "format/FormatParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 51;
constexpr int kItemsPerBlock = 16;

std::string formatText(int items) {
    std::string text = "@Label check bench\n[Settings]\n";
    for (int n = 0; n < items; ++n) {
        const int block = 1 + n / kItemsPerBlock;
        const int k = n % kItemsPerBlock;
        const std::string label = "Setting " + std::to_string(n);
        if (k == 0) {
            text += '>';
            text += std::to_string(block);
            text += '\n';
        }
        if (k < 8)
            text += label + ":check:1:" + std::to_string(k) + ":0\n";
        else if (k == 8)
            text += label + ":select:2:Slow;Fast;Normal:Fast\n";
        else if (k == 9)
            text += label + ":val2:3:0:30000:1200\n";
        else if (k == 10)
            text += label + ":val1:5:0:100:7\n";
        else
            text += label + ":check:6:" + std::to_string(k - 11) + ":1\n";
    }
    return text;
}

struct Figures {
    double median;
    double max;
};

Figures measure(const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    const int items = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 127 * kItemsPerBlock) : 2000;
    vk::FormState form;
    form.load(vk::parseFormat(formatText(items), {}));
    form.ShowForm();
    // Every tenth line names a setting the form does not have at its place.
    std::string snapshot;
    std::size_t line = 0;
    for (const std::string_view text : vk::splitLines(vk::saveSnapshot(form))) {
        std::string copy(text);
        if (line++ % 10 == 5)
            copy.replace(copy.find("\"Setting "), 9, "\"Other ");
        if (!copy.empty())
            snapshot += copy + "\r\n";
    }

    vk::SnapshotLoadResult loaded;
    std::size_t found = 0;
    const Figures load = measure([&] { loaded = vk::loadSnapshot(form, snapshot); });
    const Figures loadedCheck = measure([&] { found = vk::labelMismatches(form, loaded).size(); });
    std::size_t foundInText = 0;
    const Figures textCheck = measure(
        [&] { foundInText = vk::labelMismatches(form, std::string_view(snapshot)).size(); });

    std::printf("%zu settings, %zu snapshot lines, %zu and %zu lines naming another setting\n",
                form.items().size(), loaded.lines.size(), found, foundInText);
    std::printf("load of the snapshot:          median %.3f ms, max %.3f ms\n", load.median,
                load.max);
    std::printf("label check of the loaded lines: median %.3f ms, max %.3f ms\n",
                loadedCheck.median, loadedCheck.max);
    std::printf("label check of the text:         median %.3f ms, max %.3f ms\n", textCheck.median,
                textCheck.max);
    return found == foundInText ? 0 : 1;
}
