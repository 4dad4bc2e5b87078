// Feeds arbitrary bytes to the frame assemblers in arbitrary chunkings. The first input bytes
// choose the chunk lengths; every message that comes out must be a type-5 frame's data.
#include "net/TcpFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::size_t cuts = data[0] % 16;
    std::size_t used = 1;
    std::span<const uint8_t> lengths(data + used, std::min(cuts, size - used));
    used += lengths.size();
    const std::span<const uint8_t> stream(data + used, size - used);

    vk::FrameAssembler answers;
    vk::RequestFrameAssembler requests;
    std::size_t offset = 0;
    std::size_t k = 0;
    while (offset < stream.size()) {
        std::size_t take = k < lengths.size() ? lengths[k] : stream.size() - offset;
        take = std::min(take, stream.size() - offset);
        ++k;
        const auto chunk = stream.subspan(offset, take);
        offset += take;
        for (const vk::THidData& m : answers.feed(chunk))
            if (m[8] != 0)
                std::abort();
        for (const vk::THidData& m : requests.feed(chunk))
            if (m[8] != 0)
                std::abort();
        if (answers.pending() >= vk::kAnswerFrameLength ||
            requests.pending() >= vk::kRequestFrameLength)
            std::abort();
    }
    return 0;
}
