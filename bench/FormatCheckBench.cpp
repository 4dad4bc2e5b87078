// Timing of the format editor's live check, run by hand:
//
//   QT_QPA_PLATFORM=offscreen format_check_bench [LINES]
//
// A format text of LINES lines (default 2,000: groups of items of every kind, selectors, comments
// and a few bad lines) is checked as the editor does after typing stops. Measured, as the median
// and the maximum of 51 runs each:
//   - the check itself (parse of the text and its findings in line order);
//   - the editor's whole refresh: the memo's text taken out as UTF-8, the check, and the
//     findings list filled again.
#include "app/FormatEditor.h"
#include "app/LineNumberMemo.h"
#include "app/RecordingUserDialogs.h"
#include "format/FormatCheck.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 51;

std::string formatText(int lines) {
    std::string text = "@Check bench\n!V$04D8\n!D$0010\n!T100\n";
    int n = 4;
    int group = 0;
    while (n < lines) {
        const std::string block = std::to_string(1 + group % 120);
        text += "; group " + std::to_string(group) + "\n";
        text += "[Group " + std::to_string(group) + "]\n>" + block + "\n";
        text += "Speed " + std::to_string(group) + ":val2:1:0:2000:1200\n";
        text += "Mode " + std::to_string(group) + ":select:3:Slow;Fast;Normal:Fast\n";
        text += "Flag " + std::to_string(group) + ":check:4:2:1\n";
        text += "Limit " + std::to_string(group) + ":val1:5:0:255:7\n";
        text += "{" + block + ":SEL:3:FAST\n[Fast " + std::to_string(group) + "]\n>" + block +
                "\nBoost:val1:6:0:50:5\n}\n";
        text += (group % 10 == 9) ? "Bad:text:3\n" : "Note:val1:6\n";
        n += 13;
        ++group;
    }
    // Exactly `lines` lines: the last group may end inside its scope.
    size_t end = 0;
    for (int i = 0; i < lines && end != std::string::npos; ++i)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

struct Figures {
    double median;
    double max;
};

Figures measure(const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const std::string text = formatText(lines);
    const int actualLines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));

    size_t findings = 0;
    const Figures check = measure([&] { findings = vk::checkFormatText(text).size(); });

    vk::RecordingUserDialogs dialogs;
    vk::TF_Form_Edit editor(dialogs);
    editor.memo()->setPlainText(QString::fromStdString(text));
    editor.show();
    QApplication::processEvents();
    const Figures refresh = measure([&] {
        editor.checkText();
        QApplication::processEvents();
    });

    std::printf("format text of %d lines, %zu findings\n", actualLines, findings);
    std::printf("check:           median %.2f ms, max %.2f ms\n", check.median, check.max);
    std::printf("editor refresh:  median %.2f ms, max %.2f ms\n", refresh.median, refresh.max);
    return 0;
}
