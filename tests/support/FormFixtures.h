#pragma once
// Forms built from format text, for the tests of the core.
#include "format/FormState.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace vk::test {

// Parses `format` into `form` and lays it out, as every caller of a parse does.
inline void loadForm(FormState& form, const std::string& format) {
    form.load(parseFormat(format, {}));
    form.ShowForm();
}

// The index of the item with this label; a test failure when there is none.
inline std::size_t itemIndex(const FormState& form, const std::string& label) {
    for (std::size_t i = 0; i < form.items().size(); ++i)
        if (form.items()[i].label == label)
            return i;
    ADD_FAILURE() << "no item " << label;
    return 0;
}

// Block 1's group is shown by the list of block 2, and block 0's by the list of block 1: a read
// passes blocks 0 and 1 before it learns from block 2 that they are shown.
inline constexpr const char* kShownLater = R"({1:SEL:1:YES
[G0]
>0
Z:val1:1:0:100:9
}
{2:SEL:1:ON
[G1]
>1
Sel1:select:1:No;Yes:No
}
[Main]
>2
Mode:select:1:Off;On:Off
)";

} // namespace vk::test
