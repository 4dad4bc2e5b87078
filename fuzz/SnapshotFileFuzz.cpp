// Any bytes as a whole snapshot file loaded into a form with selectors, hidden items, check
// boxes sharing a byte and lists: the load stops cleanly or completes, every line it reports
// names real items, and a list never selects beyond its entries.
#include "files/Snapshot.h"
#include "format/FormatParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

const char* const kFormat = R"([Main]
>5
Speed:val2:1:0:1000:10
Hex$:val1:3
Flag:check:4:0:1
Other:check:4:3
Mode:select:5:Off;Slow;Fast:Slow
Kind:selgroup:0:A;B:A
{5:SEL:-1:B
[Only B]
>6
Big:val4:1:-10:10
=Secret:val1:5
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
    const auto result =
        vk::loadSnapshot(form, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.ok() && result.error.empty())
        std::abort();
    for (const auto& use : result.lines)
        for (const size_t item : use.items)
            if (item >= form.items().size())
                std::abort();
    for (size_t i = 0; i < form.items().size(); ++i) {
        const auto& item = form.items()[i];
        const int selected = form.value(i).selected;
        if (item.control == vk::ValueControl::List &&
            (selected < -1 || selected >= static_cast<int>(item.entries.size())))
            std::abort();
    }
    // What the form now holds saves and loads back without an error.
    vk::FormState back;
    back.load(model());
    back.ShowForm();
    if (!vk::loadSnapshot(back, vk::saveSnapshot(form)).ok() && result.ok())
        std::abort();
    return 0;
}
