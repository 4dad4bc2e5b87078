#include "params/UserDocumentsFolder.h"

#include "base/IoError.h"
#include "base/TextFile.h"

#include <sstream>

namespace vk {
namespace {

const std::string kDocumentsKey = "XDG_DOCUMENTS_DIR";

// The value of a shell assignment: quotes removed, backslash escapes resolved inside them.
std::string unquote(const std::string& raw) {
    std::string value;
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted && i + 1 < raw.size()) {
            value += raw[++i];
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            break;
        } else {
            value += c;
        }
    }
    return value;
}

// $HOME or ${HOME} at the start of a value replaced by home; empty when not resolvable.
std::string expandHome(const std::string& value, const std::string& home) {
    for (const std::string prefix : {"${HOME}", "$HOME"}) {
        if (value.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = value.substr(prefix.size());
        if (home.empty() || (!rest.empty() && rest[0] != '/'))
            return {};
        return home + rest;
    }
    return !value.empty() && value[0] == '/' ? value : std::string();
}

} // namespace

std::string documentsEntryOfUserDirs(const std::string& text, const std::string& home) {
    std::string found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, kDocumentsKey.size(), kDocumentsKey))
            continue;
        const std::size_t eq = start + kDocumentsKey.size();
        if (eq >= line.size() || line[eq] != '=')
            continue;
        found = expandHome(unquote(line.substr(eq + 1)), home);
    }
    return found;
}

// Windows has its own (UserDocumentsFolderWin32.cpp).
#ifndef _WIN32
std::string userDocumentsFolder(const EnvironmentLookup& env) {
    const std::string fromEnvironment = env(kDocumentsKey);
    if (!fromEnvironment.empty())
        return fromEnvironment;

    const std::string home = env("HOME");
    std::string configHome = env("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty())
        configHome = home + "/.config";
    if (!configHome.empty()) {
        // A file that cannot be read (missing, a FIFO, far too large) names no folder.
        std::string text;
        try {
            text = readTextFile(configHome + "/user-dirs.dirs");
        } catch (const IoError&) {
        }
        const std::string entry = documentsEntryOfUserDirs(text, home);
        if (!entry.empty())
            return entry;
    }
    return home.empty() ? std::string() : home + "/Documents";
}
#endif

} // namespace vk
