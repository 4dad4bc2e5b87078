// Any bytes as the desktop's user-dirs.dirs file: the documents entry is empty or an absolute
// path, whatever the quoting, escapes and $HOME forms.
#include "params/UserDocumentsFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* home : {"/home/u", ""}) {
        const std::string entry = vk::documentsEntryOfUserDirs(text, home);
        if (!entry.empty() && entry[0] != '/')
            std::abort();
    }
    return 0;
}
