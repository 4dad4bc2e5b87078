// Timing of the answer-driven cycle over the USB HID layer against a simulated board at a
// full-speed board's pace, side by side with a plain request/answer loop in the same run. Run
// by hand:
//
//   hid_fast_read_bench
//
// The board is polled every 1 ms: a request goes out in one frame and its answer comes back in
// the next, so every answer becomes readable 2 ms after its request was written. Each read goes
// the way the window's does, through the exchange session: its USB boards and connection with the
// link to the board, the reading thread handing each report to the GUI thread, the cycle
// decoding it into the form and logging its lines to a log file, the next request sent.
//
// Aim: a fast read of 100 blocks takes at most 1.2 x 100 x 2 ms (240 ms). Against a board that
// drops a tenth of its answers, each lost answer costs the wait the measured round trips give
// before its request goes out again, instead of two ticks.
#include "device/BoardJob.h"
#include "device/ExchangeSession.h"
#include "format/FormState.h"
#include "format/FormatParser.h"
#include "hid/THidDevice.h"
#include "hid/simulated/SimulatedHidBackend.h"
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

// One simulated board answering kAnswerDelayMs after each request; with `dropping`, a tenth of
// its answers are lost (as "velmarko board --drop 0.1 --seed 3" loses them).
vk::HidPlatform benchPlatform(bool dropping) {
    auto backend = std::make_unique<vk::SimulatedHidBackend>();
    vk::VirtualBoard board;
    board.path = "sim/bench";
    board.vendorId = 0x04D8;
    board.productId = 0x0042;
    board.product = "Controller";
    board.serial = "1";
    board.answerDelayMs = kAnswerDelayMs;
    if (dropping) {
        vk::BoardSettings settings;
        settings.failures = {vk::BoardFailure::DropAnswers};
        settings.dropRate = 0.1;
        settings.seed = 3;
        board.model = vk::BoardModel(settings);
    }
    backend->setBoards({board});
    vk::HidPlatform platform;
    platform.backend = std::move(backend);
    platform.simulated = true;
    return platform;
}

// The session's link to the board, up; false when it did not come up.
bool connectBoard(QCoreApplication& application, vk::ExchangeSession& session) {
    const vk::DeviceList list = session.scanDevices(0, 0);
    if (list.usbEntries().empty())
        return false;
    bool up = false;
    const QMetaObject::Connection upped =
        QObject::connect(&session, &vk::ExchangeSession::linkUp, [&] {
            up = true;
            application.quit();
        });
    const QMetaObject::Connection lost =
        QObject::connect(&session, &vk::ExchangeSession::linkLost, [&] { application.quit(); });
    if (session.connectUsb(list.usbEntries().front()) == vk::ExchangeSession::Connect::Connected)
        application.exec();
    QObject::disconnect(upped);
    QObject::disconnect(lost);
    return up;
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

// One read of the 100 blocks by the session into `form` (its form, loaded anew), in
// milliseconds; -1 when a block was given up.
double cycleReadMs(QCoreApplication& application, vk::ExchangeSession& session, vk::FormState& form,
                   const vk::FormModel& model, bool fast) {
    form.load(model);
    form.ShowForm();
    session.setFast(fast);
    bool complete = false;
    // The read as every front end runs it: a job, judged by its verdict.
    vk::BoardJob job(session, vk::JobRequest{});
    QObject::connect(&job, &vk::BoardJob::ended, [&](const vk::JobVerdict& verdict) {
        complete = verdict.passed();
        application.quit();
    });
    QElapsedTimer clock;
    clock.start();
    // A tick-driven read sends its first request one interval from now, the answer-driven one
    // at once.
    if (job.start(true))
        application.exec();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return complete ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vk-hid-fast-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const vk::LogFile log(dir.string() + "/");

    const vk::FormModel model = vk::parseFormat(formatText(), {});
    vk::FormState form;
    vk::ExchangeSessionSettings settings;
    settings.tickIntervalMs = model.settings.timerInterval;
    settings.hidPlatform = [] { return benchPlatform(false); };
    vk::ExchangeSession session(form, nullptr, settings);
    session.setLogWriter([&log](const std::string& line) { log.LOG(line); });
    if (!connectBoard(application, session)) {
        std::printf("the simulated board did not come up\n");
        return 1;
    }

    const double ideal = kBlocks * 2.0;
    for (int run = 0; run < kRuns; ++run) {
        const double plain = plainLoopMs(application, session.usbBoards().device());
        const double fast = cycleReadMs(application, session, form, model, true);
        std::printf("plain loop of %d requests %.1f ms; fast read of %d blocks %.1f ms = %.2f x "
                    "%d x 2 ms (aim <= 1.2), %.2f x the plain loop\n",
                    kBlocks, plain, kBlocks, fast, fast / ideal, kBlocks, fast / plain);
    }
    const double ticked = cycleReadMs(application, session, form, model, false);
    std::printf("the same read tick-driven at 100 ms: %.0f ms\n", ticked);
    session.stopTicks();
    session.disconnect();

    // The same read, side by side, of a board that drops a tenth of its answers.
    vk::FormState lossyForm;
    settings.hidPlatform = [] { return benchPlatform(true); };
    vk::ExchangeSession lossy(lossyForm, nullptr, settings);
    lossy.setLogWriter([&log](const std::string& line) { log.LOG(line); });
    if (!connectBoard(application, lossy)) {
        std::printf("the dropping simulated board did not come up\n");
        return 1;
    }
    const double first = cycleReadMs(application, lossy, lossyForm, model, true);
    std::printf("first fast read of the dropping board on a new link: %.1f ms\n", first);
    for (int run = 0; run < kRuns; ++run) {
        const double fast = cycleReadMs(application, lossy, lossyForm, model, true);
        const vk::RoundTripEstimate& trips = lossy.cycle().roundTrips();
        std::printf("fast read of %d blocks, board dropping 10%% of its answers: %.1f ms "
                    "(-1: blocks given up); round trip %.3f ms +- %.3f ms, resend wait %.2f ms\n",
                    kBlocks, fast, trips.meanMs(), trips.variationMs(),
                    trips.resendWaitMs(settings.tickIntervalMs));
    }
    lossy.stopTicks();
    lossy.disconnect();
    std::filesystem::remove_all(dir);
    return 0;
}
