// Any requests, under any mix of failure modes, to the simulated board: it answers with a
// message of its own shape or stays silent, stores only what a write request carries, and its
// blocks stay within 0 to 127. The first two bytes pick the failure modes and their settings,
// then each eight bytes are one request.
#include "sim/BoardModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    vk::BoardSettings settings;
    for (int mode = 0; mode <= static_cast<int>(vk::BoardFailure::CloseAfter); ++mode)
        if ((data[0] >> (mode % 8)) & 1 && (mode < 8 || data[1] & 1))
            settings.failures.insert(static_cast<vk::BoardFailure>(mode));
    settings.silentBlocks = {data[1] & 0x7F};
    settings.dropRate = (data[1] >> 4) / 15.0;
    settings.seed = data[1];
    settings.delayMs = data[1];
    settings.closeAfterRequests = data[1] % 5;
    vk::BoardModel board(settings);
    for (size_t at = 2; at + 8 <= size; at += 8) {
        vk::THidData request{};
        for (size_t b = 0; b < 8; ++b)
            request[b] = data[at + b];
        const vk::BoardModel::TBlock before = board.block(request[7] & 0x7F);
        const vk::BoardReply reply = board.handleRequest(request);
        if (reply.delayMs < 0)
            std::abort();
        if (request[0] != vk::kMarker && reply.answer)
            std::abort();
        const bool write = request[0] == vk::kMarker && (request[7] & 0x80) == 0;
        if (!write && board.block(request[7] & 0x7F) != before)
            std::abort();
        if (reply.answer && (*reply.answer)[8] != 0)
            std::abort();
    }
    return 0;
}
