// Any bytes as an old snapshot migrated from one format file to another that moves, narrows,
// reorders and drops settings: the migration refuses cleanly or completes, its new snapshot
// loads into the new form line by line with every label naming the setting at its place, and
// every number it carried lies inside its new range and fits its bytes.
#include "base/IntegerConversion.h"
#include "files/SnapshotLabelCheck.h"
#include "files/SnapshotMigration.h"
#include "format/FormatParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

const char* const kOld = R"([Main]
>5
Speed:val2:1:0:3000:10
Hex$:val1:3:0:255:0
Flag:check:4:0:1
Other:check:4:3
Mode:select:5:Off;Slow;Fast:Slow
Kind:selgroup:0:A;B:A
{5:SEL:-1:B
[Only B]
>6
Big:val4:1:-100000:100000:0
=Secret:val1:5:0:9:1
Gone:val1:6:0:9:1
}
)";

const char* const kNew = R"([Main]
>7
Speed:val1:1:0:100:10
Hex:val2:3:-5:5000:0
Flag:check:4:5:1
Mode:select:5:Fast;Off;Turbo:Off
Kind:selgroup:0:B;C:C
{7:SEL:-1:B
[Only B]
>8
Big:val2:1:-1000:1000:0
=Secret:val1:5:0:9:1
Added:val1:6:0:9:1
}
)";

const vk::FormModel& model(const char* text) {
    static const vk::FormModel older = vk::parseFormat(kOld, {});
    static const vk::FormModel newer = vk::parseFormat(kNew, {});
    return text == kOld ? older : newer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool newDefaults : {false, true}) {
        const vk::MigrationResult result =
            vk::migrateSnapshot(model(kOld), model(kNew), text, {newDefaults});
        if (!result.ok())
            continue;
        vk::FormState form;
        form.load(model(kNew));
        form.ShowForm();
        const vk::SnapshotLoadResult loaded = vk::loadSnapshot(form, result.snapshot);
        if (!loaded.ok() || !vk::labelMismatches(form, loaded).empty())
            std::abort();
        for (size_t i = 0; i < form.items().size(); ++i) {
            const vk::TItem& item = form.items()[i];
            if (item.control != vk::ValueControl::Edit || !form.inVisibleGroup(i))
                continue;
            const auto number = vk::fieldNumber(form.value(i).text, item.SIZE, item.VALTYPE);
            if (!number || !number->fits ||
                !vk::inFieldRange(*number, item.RANGE.MIN, item.RANGE.MAX))
                std::abort();
        }
    }
    return 0;
}
