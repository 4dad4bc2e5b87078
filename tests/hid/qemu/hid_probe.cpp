// The device side of the end-to-end test in a virtual machine, on the real hidapi backend: lists
// the HID interfaces, connects to the first board of vendor 04D8, reads block 3, then keeps
// reading until the board goes away. Prints one line per step; exit status 0 when the answer was
// the board's and the loss of the board was noticed, 1 otherwise.
#include "hid/THidDevice.h"
#include "hid/THidDevices.h"
#include "hid/hidapi/HidApiBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr uint16_t kVendor = 0x04D8;
constexpr int kWaitMs = 3000;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    vk::HidApiBackend backend;
    vk::THidDevices devices(backend);
    vk::THidDevice device;
    device.SETHIDDEVICES(&devices);
    devices.CHECKHIDDEVICES();
    uint16_t board = 0;
    for (uint16_t n = 1; n <= devices.GETNUMBEROFHIDDEVICES(); ++n) {
        const uint16_t vendorId = devices.GETVENDORID(n);
        std::printf("device %u: %s %04X:%04X \"%s\" \"%s\"\n", n, devices.GETDEVICEPATH(n).c_str(),
                    vendorId, devices.GETPRODUCTID(n), devices.GETPRODUCTSTRING(n).c_str(),
                    devices.GETSERIALNUMBERSTRING(n).c_str());
        if (vendorId == kVendor && board == 0)
            board = n;
    }
    if (board == 0) {
        std::printf("probe: no board\n");
        return 1;
    }
    device.CONNECT(board);
    std::printf("probe: connected to %u, input %d output %d bytes\n", board,
                device.CAPABILITIES().INPUTREPORTBYTELENGTH,
                device.CAPABILITIES().OUTPUTREPORTBYTELENGTH);
    vk::THidData answer{};
    int answers = 0;
    QObject::connect(&device, &vk::THidDevice::OnHidData, [&](uint8_t, vk::THidData data) {
        answer = data;
        ++answers;
    });
    const vk::THidData request{0xF0, 0, 0, 0, 0, 0, 0, 0x83, 0};
    bool good = false;
    // The board program leaves after a few requests: the reads stop being answered and a write
    // fails, which disconnects the device.
    for (int round = 0; round < 100 && device.GETCONNECTED(); ++round) {
        const int before = answers;
        if (!device.SENDDATA(0, request))
            break;
        QElapsedTimer clock;
        clock.start();
        while (answers == before && clock.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (answers == before)
            continue;
        std::printf("probe: answer %02X %02X %02X %02X %02X %02X %02X %02X\n", answer[0], answer[1],
                    answer[2], answer[3], answer[4], answer[5], answer[6], answer[7]);
        good = good || answer == vk::THidData{0xF0, 3, 1, 2, 3, 4, 5, 0x83, 0};
    }
    std::printf("probe: %s, board %s\n", good ? "answer right" : "no right answer",
                device.GETCONNECTED() ? "still connected" : "gone");
    return good && !device.GETCONNECTED() ? 0 : 1;
}
