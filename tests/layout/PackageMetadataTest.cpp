// The files of the Debian package that are written by hand agree with the build: the latest
// entry of the changelog and the latest release of the AppStream metadata carry the project
// version, and the desktop entry starts the program and shows the icon the package installs.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string readSource(const std::string& name) {
    std::ifstream in(std::string(VK_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// The first match of `pattern`'s group 1 in `text`, or "".
std::string firstMatch(const std::string& text, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

TEST(PackageMetadata, TheLatestReleaseIsTheProjectVersion) {
    // "velmarkoset (0.1.0) unstable; urgency=medium" heads the newest entry.
    EXPECT_EQ(firstMatch(readSource("linux/changelog"), R"(^velmarkoset \(([^)]+)\) )"),
              VK_PROJECT_VERSION);
    EXPECT_EQ(firstMatch(readSource("linux/org.example.velmarkoset.metainfo.xml"),
                         R"re(<release version="([^"]+)")re"),
              VK_PROJECT_VERSION);
}

TEST(PackageMetadata, TheDesktopEntryNamesWhatThePackageInstalls) {
    const std::string entry = readSource("linux/velmarkoset.desktop");
    EXPECT_EQ(firstMatch(entry, R"(\nExec=([^\n]+))"), "velmarkoset");
    // The icon is looked up by name in the hicolor theme, where linux/velmarkoset.svg goes.
    EXPECT_EQ(firstMatch(entry, R"(\nIcon=([^\n]+))"), "velmarkoset");
    EXPECT_NE(readSource("linux/velmarkoset.svg").find("<svg"), std::string::npos);
    const std::string metainfo = readSource("linux/org.example.velmarkoset.metainfo.xml");
    EXPECT_EQ(firstMatch(metainfo, R"re(<launchable type="desktop-id">([^<]+)<)re"),
              "velmarkoset.desktop");
    EXPECT_EQ(firstMatch(metainfo, R"re(<icon type="stock">([^<]+)<)re"), "velmarkoset");
    // The screenshot is the one of the sources, at an address AppStream accepts.
    EXPECT_EQ(firstMatch(metainfo, R"(<image>([^<]+)<)").substr(0, 8), "https://");
    EXPECT_NE(firstMatch(metainfo, R"(<image>([^<]+)<)").find("docs/motor.png"), std::string::npos);
}

} // namespace
