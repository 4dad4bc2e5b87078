// Any bytes as the lines of the ini file: declared parameters take at most the longest value
// allowed, trimmed, and the store's own text reads back to the same values.
#include "base/TextFile.h"
#include "params/ParamStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text =
        vk::withoutByteOrderMark({reinterpret_cast<const char*>(data), size});
    const vk::param_list_t declared{{"Port", "1", "", "Net", vk::INT_T, false, ""},
                                    {"Host", "", "", "Net", vk::STR_T, false, ""},
                                    {"Name", "", "", "Site", vk::STR_T, false, ""}};
    vk::ParamStore store(vk::ConfigPaths{}, declared);
    for (const std::string_view line : vk::splitLines(text))
        store.applyLine(line);
    for (const vk::param_t& param : store.PARAM_LIST()) {
        if (param.VALUE.size() > vk::ParamStore::kMaxValueLength)
            std::abort();
        if (!param.VALUE.empty() && (static_cast<unsigned char>(param.VALUE.front()) <= ' ' ||
                                     static_cast<unsigned char>(param.VALUE.back()) <= ' '))
            std::abort();
    }
    // Values without line ends come back from the store's own text, when they are short enough
    // that the blank the store writes after "=" does not push their end past the limit.
    vk::ParamStore again(vk::ConfigPaths{}, declared);
    const std::string saved = store.iniText();
    for (const std::string_view line : vk::splitLines(saved))
        again.applyLine(line);
    for (size_t i = 0; i < declared.size(); ++i)
        if (store.PARAM_LIST()[i].MODIFIED &&
            store.PARAM_LIST()[i].VALUE.size() < vk::ParamStore::kMaxValueLength &&
            store.PARAM_LIST()[i].VALUE.find_first_of("\r\n") == std::string::npos &&
            again.PARAM_LIST()[i].VALUE != store.PARAM_LIST()[i].VALUE)
            std::abort();
    return 0;
}
