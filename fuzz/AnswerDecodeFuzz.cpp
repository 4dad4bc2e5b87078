// Feeds arbitrary answers into a form through the answer intake and the decoding: every kind of
// item, selectors that show and hide groups on the way, an item whose bytes leave the message,
// and a list with fewer entries than a byte can name. The first byte of each nine-byte chunk
// picks the awaited block, the rest is the answer.
#include "exchange/Messages.h"
#include "format/FormatParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const char* const kFormat = R"(<0
[Main]
>1
Speed:val2:1:0:1000
Hex$:val3:3
Bits%:val1:6
Show:check:5:0
Odd:check:5:9
Mode:select:2:A;B;C
Kind:selgroup:0:X;Y
Far:val4:5
{1:CHECK:5:0
[Shown by Show]
>2
Big:val4:1:-10:10
=Secret:val1:5
}
{1:SEL:-1:Y
[Shown by Kind]
>1
Alt:val1:2
}
)";

const vk::FormModel& model() {
    static const vk::FormModel parsed = vk::parseFormat(kFormat, {});
    return parsed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vk::FormState form;
    form.load(model());
    form.ShowForm();
    vk::ExchangeMessages messages(form);
    for (size_t at = 0; at + 9 <= size; at += 9) {
        vk::THidData answer{};
        for (size_t b = 1; b < 9; ++b)
            answer[b - 1] = data[at + b];
        const int32_t block = static_cast<int8_t>(data[at]);
        const bool stored = messages.HandleData(answer);
        if (stored != (answer[0] == vk::kMarker && answer[7] != vk::kDroppedBlockByte))
            std::abort();
        const auto result = messages.decode(block, (data[at] & 0x80) != 0);
        if (result.taken && !result.known)
            std::abort();
        for (size_t b = 0; b < vk::kMessageLength; ++b)
            if (messages.RECEIVED_DATA()[b] != 0)
                std::abort();
        // A list never selects beyond its entries.
        for (size_t i = 0; i < form.items().size(); ++i) {
            const auto& item = form.items()[i];
            const int selected = form.value(i).selected;
            if (item.control == vk::ValueControl::List &&
                (selected < -1 || selected >= static_cast<int>(item.entries.size())))
                std::abort();
        }
        (void)messages.buildRequest(block, (data[at] & 1) != 0);
    }
    return 0;
}
