#include "params/ConfigPathResolver.h"

#include "base/NativePath.h"
#include "params/PathSeparator.h"
#include "params/UserDocumentsFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vk {
namespace {

bool endsWithSeparator(const std::string& path) {
    return !path.empty() && isPathSeparator(path.back());
}

std::string withSeparator(const std::string& path) {
    return endsWithSeparator(path) ? path : path + kPathSeparator;
}

bool endsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<long>(tail.size()),
                      [](char a, char b) {
                          if (isPathSeparator(a) && isPathSeparator(b))
                              return true;
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// One level only; an existing folder or any other failure is of no concern here; later file
// operations in the folder fail on their own terms.
void createFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directory(nativePath(path), ignored);
}

// The user's documents folder may not exist yet on a fresh account (it is created by the
// desktop on first log-in), so the tool's folder under it is created with its parents.
void createFolderWithParents(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(nativePath(path), ignored);
}

} // namespace

std::string GET_DOC_PATH(const EnvironmentLookup& env) {
    return userDocumentsFolder(env);
}

ConfigPaths GET_CONFIG_PATH(const CmdParams& params, const EnvironmentLookup& env,
                            const std::string& DOCPATH) {
    ConfigPaths paths;

    std::string v = params.GET_CMD_PARAM('i', "");
    if (v.empty())
        v = env("velmarkoconf");

    const std::size_t lastSeparator = folderPartEnd(v);
    paths.CONFIGFILE = lastSeparator == std::string::npos ? v : v.substr(lastSeparator + 1);
    if (paths.CONFIGFILE.empty())
        paths.CONFIGFILE = kDefaultConfigFile;

    if (v.empty()) {
        std::string home = env("homedrive") + env("homepath");
        if (home.empty())
            home = env("HOME");
        // With no home folder at all the current folder is used rather than a folder at the
        // file system root.
        if (!home.empty()) {
            const std::string folder = withSeparator(home) + kToolFolderName;
            createFolder(folder);
            paths.CONFIGPATH = folder + kPathSeparator;
        }
    } else if (lastSeparator != std::string::npos) {
        paths.CONFIGPATH = v.substr(0, lastSeparator + 1);
    }

    std::string documents = env("velmarkodoc");
    if (!documents.empty()) {
        documents = withSeparator(documents);
    } else if (!DOCPATH.empty()) {
        const std::string toolFolder = std::string(kToolFolderName) + kPathSeparator;
        documents = withSeparator(DOCPATH);
        if (!endsWithNoCase(documents, toolFolder))
            documents += toolFolder;
        createFolderWithParents(documents);
    }

    const std::string fromSwitch = params.GET_CMD_PARAM('d', "");
    if (!fromSwitch.empty())
        documents = withSeparator(fromSwitch);

    paths.DOCPATH = documents.empty() ? DOCPATH : documents;
    return paths;
}

ConfigPaths GET_CONF(const std::vector<std::string>& args, const EnvironmentLookup& env) {
    CmdParams params;
    params.GET_CMD_PARAMS(args);
    const std::string documents = GET_DOC_PATH(env);
    return GET_CONFIG_PATH(params, env, documents);
}

} // namespace vk
