// A board on the kernel's HID stack, for the end-to-end test in a virtual machine: it creates a
// HID device through /dev/uhid (8-byte reports each way, no report id) and answers every output
// report as the board simulator does, until it has taken the given number of requests (then it
// exits, which unplugs the device) or gets SIGTERM.
//
//   uhid_board VENDOR PRODUCT NAME SERIAL [REQUESTS]     (ids in hexadecimal)
#include "sim/BoardModel.h"

#include <linux/uhid.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Vendor-defined usage page, one collection, eight bytes in and eight bytes out.
const uint8_t kReportDescriptor[] = {
    0x06, 0x00, 0xFF,       // usage page (vendor defined)
    0x09, 0x01,             // usage
    0xA1, 0x01,             // collection (application)
    0x15, 0x00,             //   logical minimum 0
    0x26, 0xFF, 0x00,       //   logical maximum 255
    0x75, 0x08,             //   report size 8
    0x95, 0x08,             //   report count 8
    0x09, 0x01, 0x81, 0x02, // input (data, variable, absolute)
    0x09, 0x01, 0x91, 0x02, // output (data, variable, absolute)
    0xC0,                   // end collection
};

volatile std::sig_atomic_t g_stop = 0;
extern "C" void onStop(int) {
    g_stop = 1;
}

bool send(int fd, const uhid_event& event) {
    return ::write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: uhid_board VENDOR PRODUCT NAME SERIAL [REQUESTS]\n");
        return 2;
    }
    const long requests = argc > 5 ? std::strtol(argv[5], nullptr, 10) : 0;
    const int fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "uhid_board: /dev/uhid: %s\n", std::strerror(errno));
        return 1;
    }
    // Without SA_RESTART: the signal must end the blocking read of /dev/uhid, not restart it.
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);

    uhid_event create{};
    create.type = UHID_CREATE2;
    std::snprintf(reinterpret_cast<char*>(create.u.create2.name), sizeof create.u.create2.name,
                  "%s", argv[3]);
    std::snprintf(reinterpret_cast<char*>(create.u.create2.uniq), sizeof create.u.create2.uniq,
                  "%s", argv[4]);
    create.u.create2.rd_size = sizeof kReportDescriptor;
    std::memcpy(create.u.create2.rd_data, kReportDescriptor, sizeof kReportDescriptor);
    create.u.create2.bus = 0x03; // USB
    create.u.create2.vendor = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 16));
    create.u.create2.product = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 16));
    if (!send(fd, create)) {
        std::fprintf(stderr, "uhid_board: cannot create the device: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("uhid_board: created\n");
    std::fflush(stdout);

    vk::BoardModel board;
    for (int32_t block = 0; block < vk::BoardModel::kBlockCount; ++block)
        board.setBlock(block, {uint8_t(block), 1, 2, 3, 4, 5});
    long taken = 0;
    while (!g_stop) {
        uhid_event event{};
        const ssize_t got = ::read(fd, &event, sizeof event);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (event.type == UHID_GET_REPORT) {
            uhid_event reply{};
            reply.type = UHID_GET_REPORT_REPLY;
            reply.u.get_report_reply.id = event.u.get_report.id;
            reply.u.get_report_reply.err = EIO;
            send(fd, reply);
            continue;
        }
        if (event.type != UHID_OUTPUT)
            continue;
        // The host's output report: report id 0, then the eight message bytes.
        const uhid_output_req& output = event.u.output;
        const std::size_t skip = output.size == 9 ? 1 : 0;
        vk::THidData request{};
        for (std::size_t i = 0; i < vk::kMessageLength && i + skip < output.size; ++i)
            request[i] = output.data[i + skip];
        const vk::BoardReply reply = board.handleRequest(request);
        ++taken;
        if (reply.answer) {
            uhid_event input{};
            input.type = UHID_INPUT2;
            input.u.input2.size = vk::kMessageLength;
            std::memcpy(input.u.input2.data, reply.answer->data(), vk::kMessageLength);
            send(fd, input);
        }
        if (requests > 0 && taken >= requests)
            break;
    }
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    send(fd, destroy);
    ::close(fd);
    std::printf("uhid_board: removed after %ld requests\n", taken);
    return 0;
}
