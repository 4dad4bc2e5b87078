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

} // namespace vk::test
