// Timings of the USB HID layer over simulated boards, run by hand:
//
//   hid_bench
//
// 1. Report latency: from the write of a read request to the answer's arrival in the handler
//    of OnHidData on the GUI thread (the board answers at once, so this is the reading thread's
//    hand-over), median and 90th percentile over 2,000 round trips.
// 2. Scan: CHECKHIDDEVICES with 8 boards plugged, then the four queries of each device as the
//    device list asks them; median over 200 runs.
// 3. Idle load: a connected board, nothing sent, the event loop running for 5 s, as a share of
//    one core.
#include "hid/THidDevice.h"
#include "hid/THidDevices.h"
#include "hid/simulated/SimulatedHidBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

vk::VirtualBoard board(int n) {
    vk::VirtualBoard b;
    b.path = "sim/" + std::to_string(n);
    b.vendorId = 0x04D8;
    b.productId = 0x0042;
    b.product = "Controller";
    b.serial = "1.2." + std::to_string(n);
    return b;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    vk::SimulatedHidBackend backend;
    std::vector<vk::VirtualBoard> boards;
    for (int n = 1; n <= 8; ++n)
        boards.push_back(board(n));
    backend.setBoards(boards);
    vk::THidDevices devices(backend);
    vk::THidDevice device;
    device.SETHIDDEVICES(&devices);
    devices.CHECKHIDDEVICES();
    device.CONNECT(1);

    // 1. Report latency
    std::vector<double> latencies;
    Clock::time_point sent;
    const vk::THidData request{0xF0, 0, 0, 0, 0, 0, 0, 0x81, 0};
    QObject::connect(&device, &vk::THidDevice::OnHidData, [&] {
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (latencies.size() < 2000) {
            sent = Clock::now();
            device.SENDDATA(0, request);
        } else {
            application.quit();
        }
    });
    sent = Clock::now();
    device.SENDDATA(0, request);
    application.exec();
    std::printf("report to OnHidData: median %.3f ms, 90th percentile %.3f ms (%zu reports)\n",
                percentile(latencies, 0.5), percentile(latencies, 0.9), latencies.size());

    // 2. Scan of 8 boards with the device list's queries
    std::vector<double> scans;
    for (int run = 0; run < 200; ++run) {
        const Clock::time_point start = Clock::now();
        devices.CHECKHIDDEVICES();
        for (uint16_t n = 1; n <= devices.GETNUMBEROFHIDDEVICES(); ++n) {
            devices.GETVENDORID(n);
            devices.GETPRODUCTID(n);
            devices.GETPRODUCTSTRING(n);
            devices.GETSERIALNUMBERSTRING(n);
        }
        scans.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("scan of %u boards with their queries: median %.3f ms\n",
                devices.GETNUMBEROFHIDDEVICES(), percentile(scans, 0.5));
    const Clock::time_point checkStart = Clock::now();
    devices.CHECKDEVICECHANGE();
    std::printf("device-change check (ten scans): %.3f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - checkStart).count());

    // 3. Idle load with the board connected
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(5000, &application, &QCoreApplication::quit);
    application.exec();
    const double share = (cpuSeconds() - cpuBefore) / (static_cast<double>(wall.elapsed()) / 1000);
    std::printf("idle, board connected: %.2f %% of one core\n", 100 * share);
    return 0;
}
