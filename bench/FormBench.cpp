// Timings of the generated settings form, run by hand:
//
//   QT_QPA_PLATFORM=offscreen form_bench [examples/motor.vkf]
//
// Every measurement runs in a fresh child process of this program, so that each starts cold and
// reports its own peak memory. Measured:
//   - parse to first paint of generated forms of 1,000 and 10,000 items (file read, parse,
//     state, widgets, layout, show, first paint), with the peak resident memory;
//   - a selector change on 1,000 items in 100 groups: the user picks another entry, the form
//     re-runs ShowForm and the view moves, shows and hides its boxes;
//   - launch to first paint of a window showing the example format file, against a main
//     window holding one label, both measured from the spawn of the process.
// The window is clamped to a 1920 x 1080 screen, as a desktop's window manager does.
#include "app/FormView.h"
#include "format/FormState.h"
#include "format/FormatParser.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kItemsPerGroup = 10;
constexpr int kGroupsPerColumn = 10;

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A board with `items` settings in groups of ten, ten groups to a column. The first group holds
// a mode selector; of the other groups every fourth is shown in mode A, every fourth in mode B,
// the rest always. Each group has two blocks; every kind of item and display type occurs.
std::string generateForm(int items) {
    std::ostringstream out;
    out << "; generated bench form\n@Bench board\n!V$04D8\n!D$0042\n";
    out << "[Selectors]\n>1\nMode:select:1:A;B:A\n";
    const int groups = items / kItemsPerGroup;
    for (int g = 0; g < groups; ++g) {
        if (g > 0 && g % kGroupsPerColumn == 0)
            out << "&group\n";
        const char* scope = g % 4 == 1 ? "A" : g % 4 == 3 ? "B" : nullptr;
        if (scope)
            out << "{1:SEL:1:" << scope << "\n";
        out << "[Group " << g << "]\n";
        out << '>' << 2 * g + 2 << '\n';
        out << "Setting " << g << ".1:val2:1:0:1000:" << g % 1000 << '\n';
        out << "Address " << g << ".2$:val1:3:0:$7F:$10\n";
        out << "Enable " << g << ".3:check:4:0:1\n";
        out << "Invert " << g << ".4:check:4:1:0\n";
        out << "Speed " << g << ".5:select:5:Off;Slow;Fast:Slow\n";
        out << '>' << 2 * g + 3 << '\n';
        out << "Limit " << g << ".6:val2:1:-500:500:-20\n";
        out << "Flags " << g << ".7%:val1:3:0:255:%00000101\n";
        out << "Gain " << g << ".8:val1:4:0:100:50\n";
        out << "Trace " << g << ".9:check:5:0:0\n";
        out << "=Reserved " << g << ".10:val1:6:0:0:0\n";
        if (scope)
            out << "}\n";
    }
    return out.str();
}

std::string writeTempFile(const std::string& text) {
    char name[] = "/tmp/form_bench_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    close(fd);
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

// The host widget as a window: it takes the size the layout asks for, within the screen, and
// records its first paint.
class HostWindow : public QWidget {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override { painted = true; }
};

void waitForPaint(bool& painted) {
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Ends a child once its figures are out: tearing its widgets down is not measured.
[[noreturn]] void done() {
    std::fflush(stdout);
    _exit(0);
}

double msSince(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

struct Form {
    vk::FormState state;
    HostWindow host;
    vk::FormView view{state, &host};
    Form() {
        QObject::connect(&view, &vk::FormView::layoutApplied, [this](int w, int h, int) {
            host.resize(std::min(w, kScreenWidth), std::min(h, kScreenHeight));
        });
    }
};

// Child: parse to first paint of a generated form.
[[noreturn]] void runBuild(int items) {
    const std::string path = writeTempFile(generateForm(items));
    Form form;
    const double cpuStart = cpuMs();
    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    // The parse needs the toolkit's sizes first.
    const vk::LayoutMetrics metrics = vk::FormView::toolkitMetrics(&form.host);
    vk::FormModel model = vk::loadFormatFile(path, {}, metrics);
    const double parse = msSince(step);
    step.restart();
    form.state.load(std::move(model));
    const double state = msSince(step);
    step.restart();
    form.view.rebuild();
    const double widgets = msSince(step);
    step.restart();
    form.state.ShowForm();
    const double layout = msSince(step);
    step.restart();
    form.host.show();
    waitForPaint(form.host.painted);
    const double paint = msSince(step);
    const double all = msSince(total);
    const double cpu = cpuMs() - cpuStart;
    std::remove(path.c_str());
    std::printf("items=%d total_ms=%.1f total_cpu_ms=%.1f parse_ms=%.1f state_ms=%.1f "
                "widgets_ms=%.1f layout_ms=%.1f show_paint_ms=%.1f peak_rss_kb=%ld\n",
                items, all, cpu, parse, state, widgets, layout, paint, peakRssKb());
    done();
}

// Child: selector changes on a shown form, as the user makes them.
[[noreturn]] void runSelect(int items) {
    const std::string path = writeTempFile(generateForm(items));
    Form form;
    form.state.load(vk::loadFormatFile(path, {}, vk::FormView::toolkitMetrics(&form.host)));
    form.view.rebuild();
    form.state.ShowForm();
    form.host.show();
    waitForPaint(form.host.painted);
    std::remove(path.c_str());

    QComboBox* mode = form.view.list(0);
    std::vector<double> change, changeCpu, repaint;
    constexpr int kChanges = 101; // the first one shows boxes never shown before
    for (int k = 0; k < kChanges; ++k) {
        form.host.painted = false;
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        mode->setCurrentIndex(1 - mode->currentIndex());
        change.push_back(msSince(t));
        changeCpu.push_back(threadCpuMs() - cpu);
        waitForPaint(form.host.painted);
        repaint.push_back(msSince(t));
    }
    QElapsedTimer t;
    t.start();
    constexpr int kShowForms = 100;
    for (int k = 0; k < kShowForms; ++k)
        form.state.ShowForm();
    const double showForm = msSince(t) / kShowForms;

    const double first = change.front();
    std::vector<double> warm(change.begin() + 1, change.end());
    std::vector<double> warmPaint(repaint.begin() + 1, repaint.end());
    std::vector<double> warmCpu(changeCpu.begin() + 1, changeCpu.end());
    std::sort(warm.begin(), warm.end());
    std::sort(warmCpu.begin(), warmCpu.end());
    std::sort(warmPaint.begin(), warmPaint.end());
    std::printf("items=%d groups=%zu change_first_ms=%.2f change_median_ms=%.2f "
                "change_max_ms=%.2f change_cpu_median_ms=%.2f change_cpu_max_ms=%.2f "
                "change_and_paint_median_ms=%.2f showform_alone_ms=%.3f\n",
                items, form.state.model().groups.size(), first, warm[warm.size() / 2], warm.back(),
                warmCpu[warmCpu.size() / 2], warmCpu.back(), warmPaint[warmPaint.size() / 2],
                showForm);
    done();
}

// Child: a main window showing a format file; prints the monotonic time of its first paint.
[[noreturn]] void runStartupForm(const char* file) {
    QMainWindow window;
    auto* host = new HostWindow;
    window.setCentralWidget(host);
    vk::FormState state;
    vk::FormView view(state, host);
    QObject::connect(&view, &vk::FormView::layoutApplied, [&window](int w, int h, int) {
        window.resize(std::min(w, kScreenWidth), std::min(h, kScreenHeight));
    });
    state.load(vk::loadFormatFile(file, {}, vk::FormView::toolkitMetrics(host)));
    view.rebuild();
    state.ShowForm();
    window.show();
    waitForPaint(host->painted);
    std::printf("paint_ns=%lld peak_rss_kb=%ld\n", static_cast<long long>(monotonicNs()),
                peakRssKb());
    done();
}

class PaintedLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        painted = true;
    }
};

// Child: the smallest window for comparison, a main window holding one label.
[[noreturn]] void runStartupLabel() {
    QMainWindow window;
    auto* label = new PaintedLabel(QStringLiteral("Velmarko"));
    window.setCentralWidget(label);
    window.show();
    waitForPaint(label->painted);
    std::printf("paint_ns=%lld peak_rss_kb=%ld\n", static_cast<long long>(monotonicNs()),
                peakRssKb());
    done();
}

// Runs this program again with `args`; returns its output line as key=value pairs, with
// "launch_ms" added: the time from the spawn to the child's reported paint_ns, if any.
std::map<std::string, std::string> runChild(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> all{"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int64_t spawned = monotonicNs();
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        std::fprintf(stderr, "spawn: %s\n", std::strerror(rc));
        std::exit(1);
    }
    std::string output;
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
        output.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child %s failed: %s\n", args[0].c_str(), output.c_str());
        std::exit(1);
    }
    std::map<std::string, std::string> values;
    std::istringstream in(output);
    std::string pair;
    while (in >> pair) {
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            values[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    if (values.count("paint_ns")) {
        const double ms = static_cast<double>(std::stoll(values["paint_ns"]) - spawned) / 1e6;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", ms);
        values["launch_ms"] = text;
    }
    return values;
}

void printLine(const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values)
        if (key != "paint_ns")
            std::printf("%s=%s ", key.c_str(), value.c_str());
    std::printf("\n");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int runAll(const char* example) {
    // The machine may be shared: each figure is the run of median total time out of three.
    auto medianRun = [](const std::vector<std::string>& args, const char* key) {
        std::vector<std::map<std::string, std::string>> runs;
        for (int k = 0; k < 3; ++k)
            runs.push_back(runChild(args));
        std::sort(runs.begin(), runs.end(), [key](const auto& a, const auto& b) {
            return std::stod(a.at(key)) < std::stod(b.at(key));
        });
        return runs[1];
    };
    std::printf("parse to first paint (window clamped to %d x %d)\n", kScreenWidth, kScreenHeight);
    for (int items : {1000, 10000})
        printLine(medianRun({"build", std::to_string(items)}, "total_ms"));
    std::printf("selector change\n");
    printLine(medianRun({"select", "1000"}, "change_median_ms"));
    std::printf("launch to first paint (median of 7 launches each)\n");
    std::vector<double> form, label;
    std::string formRss, labelRss;
    for (int k = 0; k < 7; ++k) {
        auto f = runChild({"startup-form", example});
        auto l = runChild({"startup-label"});
        form.push_back(std::stod(f["launch_ms"]));
        label.push_back(std::stod(l["launch_ms"]));
        formRss = f["peak_rss_kb"];
        labelRss = l["peak_rss_kb"];
    }
    std::printf("example=%s launch_ms=%.1f peak_rss_kb=%s\n", example, median(form),
                formRss.c_str());
    std::printf("one_label launch_ms=%.1f peak_rss_kb=%s\n", median(label), labelRss.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode.empty() || mode.find(".vkf") != std::string::npos)
        return runAll(argc > 1 ? argv[1] : VK_EXAMPLES "/motor.vkf");
    QApplication app(argc, argv);
    if (mode == "build" && argc > 2)
        runBuild(std::atoi(argv[2]));
    if (mode == "select" && argc > 2)
        runSelect(std::atoi(argv[2]));
    if (mode == "startup-form" && argc > 2)
        runStartupForm(argv[2]);
    if (mode == "startup-label")
        runStartupLabel();
    std::fprintf(stderr, "usage: %s [format.vkf]\n", argv[0]);
    return 2;
}
