// Timing of the answer-driven cycle over the USB HID layer against a simulated board at a
// full-speed board's pace, side by side with a plain request/answer loop in the same run. Run
// by hand:
//
//   hid_fast_read_bench
//
// The board is polled every 1 ms: a request goes out in one frame and its answer comes back in
// the next, so every answer becomes readable 2 ms after its request was written. Each read
// goes the way the window's does: the reading thread hands the report to the GUI thread, the
// cycle decodes it into the form, logs its lines to a log file and sends the next request.
//
// Aim: a fast read of 100 blocks takes at most 1.2 x 100 x 2 ms (240 ms).
#include "exchange/Cycle.h"
#include "format/FormState.h"
#include "format/FormatParser.h"
#include "hid/SimulatedHidBackend.h"
#include "hid/THidDevice.h"
#include "hid/THidDevices.h"
#include "params/LogFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBlocks = 100;
constexpr int kRuns = 5;
constexpr int kAnswerDelayMs = 2; // one 1 ms frame for the request, one for the answer

std::string formatText() {
    std::ostringstream text;
    text << "!T100\n[Blocks]\n";
    for (int block = 0; block < kBlocks; ++block)
        text << ">" << block << "\nValue " << block << ":val2:1:0:30000:0\n";
    return text.str();
}

// 100 requests and their answers straight through the device, in milliseconds.
double plainLoopMs(QCoreApplication& application, vk::THidDevice& device) {
    int answers = 0;
    QElapsedTimer clock;
    const auto request = [&] {
        const vk::THidData data{0xF0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(0x80 + answers), 0};
        device.SENDDATA(0, data);
    };
    const QMetaObject::Connection answered =
        QObject::connect(&device, &vk::THidDevice::OnHidData, [&] {
            if (++answers < kBlocks)
                request();
            else
                application.quit();
        });
    clock.start();
    request();
    application.exec();
    QObject::disconnect(answered);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// One read of the 100 blocks by the cycle, in milliseconds; -1 when a block was given up.
double cycleReadMs(QCoreApplication& application, vk::THidDevice& device,
                   const vk::FormModel& model, const vk::LogFile& log, bool fast) {
    vk::FormState form;
    form.load(model);
    form.ShowForm();
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(model.settings.timerInterval);
    vk::CycleHooks hooks;
    hooks.send_data = [&](const vk::THidData& data) {
        device.SENDDATA(0, data);
        if (fast)
            ticks.start(); // the request has one whole interval for its answer
    };
    hooks.LOG = [&](const std::string& line) { log.LOG(line); };
    vk::ExchangeCycle cycle(form, hooks);
    cycle.setFast(fast);
    const QMetaObject::Connection answered = QObject::connect(
        &device, &vk::THidDevice::OnHidData, [&](uint8_t, const vk::THidData& data) {
            cycle.HandleData(data);
            if (!cycle.running())
                application.quit();
        });
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        cycle.tick();
        if (!cycle.running())
            application.quit();
    });
    QElapsedTimer clock;
    clock.start();
    cycle.startRead();
    ticks.start();
    if (fast)
        cycle.tick(); // the first request goes out at once
    application.exec();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(answered);
    return cycle.givenUpBlocks().empty() ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vk-hid-fast-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const vk::LogFile log(dir.string() + "/");

    vk::SimulatedHidBackend backend;
    vk::VirtualBoard board;
    board.path = "sim/bench";
    board.vendorId = 0x04D8;
    board.productId = 0x0042;
    board.product = "Controller";
    board.serial = "1";
    board.answerDelayMs = kAnswerDelayMs;
    backend.setBoards({board});
    vk::THidDevices devices(backend);
    vk::THidDevice device;
    device.SETHIDDEVICES(&devices);
    devices.CHECKHIDDEVICES();
    device.CONNECT(1);

    const vk::FormModel model = vk::parseFormat(formatText(), {});
    const double ideal = kBlocks * 2.0;
    for (int run = 0; run < kRuns; ++run) {
        const double plain = plainLoopMs(application, device);
        const double fast = cycleReadMs(application, device, model, log, true);
        std::printf("plain loop of %d requests %.1f ms; fast read of %d blocks %.1f ms = %.2f x "
                    "%d x 2 ms (aim <= 1.2), %.2f x the plain loop\n",
                    kBlocks, plain, kBlocks, fast, fast / ideal, kBlocks, fast / plain);
    }
    const double ticked = cycleReadMs(application, device, model, log, false);
    std::printf("the same read tick-driven at 100 ms: %.0f ms\n", ticked);
    device.DISCONNECT();
    std::filesystem::remove_all(dir);
    return 0;
}
