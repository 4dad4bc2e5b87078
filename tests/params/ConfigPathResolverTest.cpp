#include "params/ConfigPathResolver.h"
#include "params/UserDocumentsFolder.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace vk::test;
using Env = std::map<std::string, std::string>;

vk::ConfigPaths resolve(const std::vector<std::string>& switches, const Env& env) {
    std::vector<std::string> args{"velmarkoset"};
    args.insert(args.end(), switches.begin(), switches.end());
    return vk::GET_CONF(args, fakeEnvironment(env));
}

class ConfigPathResolverTest : public ::testing::Test {
protected:
    TempFolder m_tmp;
    std::string t(const std::string& name) const { return m_tmp.dir() + name; }
};

struct ConfigCase {
    std::vector<std::string> switches;
    std::string velmarkoconf;
    std::string configPath; // relative to the temporary folder unless it is empty
    std::string configFile;
};

TEST_F(ConfigPathResolverTest, ConfigPathForms) {
    const ConfigCase cases[] = {
        {{"-i" + t("cfg/")}, "", "cfg/", "velmarko.ini"},
        {{"-i" + t("cfg/site.ini")}, "", "cfg/", "site.ini"},
        {{"-I" + t("cfg/site.ini")}, "", "cfg/", "site.ini"},
        {{"-isite.ini"}, "", "", "site.ini"},
        {{}, t("env/x.ini"), "env/", "x.ini"},
        {{"-i" + t("cfg/a.ini")}, t("env/x.ini"), "cfg/", "a.ini"},
        {{"-i"}, t("env/x.ini"), "env/", "x.ini"}, // an empty switch value gives way
        {{"-i" + t("cfg/a.ini"), "-i" + t("cfg2/b.ini")}, "", "cfg2/", "b.ini"},
    };
    for (const ConfigCase& c : cases) {
        const vk::ConfigPaths paths =
            resolve(c.switches, {{"velmarkoconf", c.velmarkoconf}, {"HOME", t("home")}});
        const std::string where = ::testing::PrintToString(c.switches) + " " + c.velmarkoconf;
        EXPECT_EQ(paths.CONFIGPATH, c.configPath.empty() ? "" : t(c.configPath)) << where;
        EXPECT_EQ(paths.CONFIGFILE, c.configFile) << where;
    }
    // A given configuration folder is never created.
    EXPECT_FALSE(exists(t("cfg")));
    EXPECT_FALSE(exists(t("env")));
}

struct HomeCase {
    Env env;
    std::string configPath; // relative to the temporary folder; "" for the current folder
};

TEST_F(ConfigPathResolverTest, DefaultConfigFolderIsCreatedUnderHome) {
#ifdef _WIN32
    GTEST_SKIP() << "asserts the POSIX separator and XDG documents folder (WindowsPathCases)";
#endif
    std::filesystem::create_directories(t("drive/users/jo"));
    std::filesystem::create_directories(t("home"));
    const HomeCase cases[] = {
        {{{"homedrive", t("drive")}, {"homepath", "/users/jo"}, {"HOME", t("home")}},
         "drive/users/jo/Velmarko/"},
        {{{"homepath", t("drive/users/jo/")}}, "drive/users/jo/Velmarko/"},
        {{{"HOME", t("home")}}, "home/Velmarko/"},
        {{}, ""}, // no home folder at all: the current folder
    };
    for (const HomeCase& c : cases) {
        const vk::ConfigPaths paths = resolve({}, c.env);
        EXPECT_EQ(paths.CONFIGPATH, c.configPath.empty() ? "" : t(c.configPath));
        EXPECT_EQ(paths.CONFIGFILE, "velmarko.ini");
        if (!c.configPath.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(t(c.configPath)));
        }
    }
}

struct DocCase {
    std::vector<std::string> switches;
    std::string velmarkodoc;
    std::string documents; // XDG_DOCUMENTS_DIR
    std::string docPath;   // expected; relative to the temporary folder unless empty
};

TEST_F(ConfigPathResolverTest, DocPathPrecedence) {
#ifdef _WIN32
    GTEST_SKIP() << "asserts the POSIX separator and XDG documents folder (WindowsPathCases)";
#endif
    std::filesystem::create_directories(t("docs"));
    std::filesystem::create_directories(t("john.doe/Documents"));
    const DocCase cases[] = {
        {{}, "", t("docs"), "docs/Velmarko/"},
        {{}, "", t("docs/"), "docs/Velmarko/"},
        {{}, "", t("docs/VELMARKO"), "docs/VELMARKO/"}, // not doubled, any case
        {{}, "", t("docs/velmarko/"), "docs/velmarko/"},
        {{}, "", t("john.doe/Documents"), "john.doe/Documents/Velmarko/"},
        {{}, t("vdoc"), t("docs"), "vdoc/"},
        {{}, t("vdoc/"), "", "vdoc/"},
        {{"-d" + t("work")}, t("vdoc"), t("docs"), "work/"},
        {{"-d" + t("work/")}, "", t("docs"), "work/"},
        {{"-D" + t("work")}, "", "", "work/"},
        {{"-d" + t("a"), "-d" + t("b")}, "", "", "b/"},
        {{"-d"}, t("vdoc"), t("docs"), "vdoc/"}, // a lone -d changes nothing
        {{"-d"}, "", t("docs"), "docs/Velmarko/"},
        {{"/d" + t("work")}, "", t("docs"), "docs/Velmarko/"}, // "/" is no switch prefix
        {{}, "", "", ""},
    };
    for (const DocCase& c : cases) {
        const vk::ConfigPaths paths = resolve(c.switches, {{"velmarkodoc", c.velmarkodoc},
                                                           {"XDG_DOCUMENTS_DIR", c.documents},
                                                           {"XDG_CONFIG_HOME", t("none")}});
        EXPECT_EQ(paths.DOCPATH, c.docPath.empty() ? "" : t(c.docPath))
            << ::testing::PrintToString(c.switches) << " " << c.velmarkodoc << " " << c.documents;
    }
    // Only the folder under the user's documents folder is created.
    EXPECT_TRUE(std::filesystem::is_directory(t("docs/Velmarko")));
    EXPECT_TRUE(std::filesystem::is_directory(t("john.doe/Documents/Velmarko")));
    EXPECT_FALSE(exists(t("docs/VELMARKO/Velmarko")));
    EXPECT_FALSE(exists(t("vdoc")));
    EXPECT_FALSE(exists(t("work")));
}

// A fresh account may have no documents folder yet: the tool's folder is made with it. The
// configuration folder is made one level deep, under a home that exists.
TEST_F(ConfigPathResolverTest, MissingDocumentsFolderIsCreatedMissingHomeIsNot) {
#ifdef _WIN32
    GTEST_SKIP() << "asserts the POSIX separator and XDG documents folder (WindowsPathCases)";
#endif
    const vk::ConfigPaths paths =
        resolve({}, {{"XDG_DOCUMENTS_DIR", t("no/such")}, {"HOME", t("nohome")}});
    EXPECT_EQ(paths.DOCPATH, t("no/such/Velmarko/"));
    EXPECT_EQ(paths.CONFIGPATH, t("nohome/Velmarko/"));
    EXPECT_TRUE(std::filesystem::is_directory(t("no/such/Velmarko")));
    EXPECT_FALSE(exists(t("nohome")));
}

#ifdef _WIN32
struct WindowsPathCase {
    std::vector<std::string> switches;
    std::string documents;  // DOCPATH
    std::string configPath; // CONFIGPATH
    std::string configFile;
};

// Paths as Windows writes them: drive letters with either separator, UNC paths of a server's
// share, "/" starting a switch; a folder gets "\" at its end unless it ends in a separator.
TEST_F(ConfigPathResolverTest, WindowsPathCases) {
    const WindowsPathCase cases[] = {
        {{"-dC:\\boards"}, "C:\\boards\\", "", "velmarko.ini"},
        {{"-dC:\\boards\\"}, "C:\\boards\\", "", "velmarko.ini"},
        {{"-dC:/boards"}, "C:/boards\\", "", "velmarko.ini"},
        {{"-dC:/boards/"}, "C:/boards/", "", "velmarko.ini"},
        {{"-d\\\\server\\share\\boards"}, "\\\\server\\share\\boards\\", "", "velmarko.ini"},
        {{"/dD:\\x", "/IC:\\cfg\\site.ini"}, "D:\\x\\", "C:\\cfg\\", "site.ini"},
        {{"-iC:/cfg/site.ini"}, "", "C:/cfg/", "site.ini"},
        {{"-i\\\\server\\share\\cfg\\"}, "", "\\\\server\\share\\cfg\\", "velmarko.ini"},
        {{"-iC:site.ini"}, "", "C:", "site.ini"}, // the current folder of drive C:
    };
    for (const WindowsPathCase& c : cases) {
        const std::string where = ::testing::PrintToString(c.switches);
        const vk::ConfigPaths paths = resolve(c.switches, {});
        if (!c.documents.empty()) {
            EXPECT_EQ(paths.DOCPATH, c.documents) << where;
        }
        EXPECT_EQ(paths.CONFIGPATH, c.configPath) << where;
        EXPECT_EQ(paths.CONFIGFILE, c.configFile) << where;
    }
}

// Without switches and variables: the configuration folder under homedrive + homepath (or
// HOME), the documents folder under the shell's Documents, each ending in "\Velmarko\".
TEST_F(ConfigPathResolverTest, WindowsDefaultFolders) {
    const std::string drive = t("drive"); // "C:\...\vk-test-N/drive"
    std::filesystem::create_directories(drive + "\\users\\jo");
    const vk::ConfigPaths paths = resolve({}, {{"homedrive", drive}, {"homepath", "\\users\\jo"}});
    EXPECT_EQ(paths.CONFIGPATH, drive + "\\users\\jo\\Velmarko\\");
    EXPECT_TRUE(std::filesystem::is_directory(paths.CONFIGPATH));
    const std::string documents = vk::userDocumentsFolder(fakeEnvironment({}));
    EXPECT_EQ(paths.DOCPATH, documents + "\\Velmarko\\");
    EXPECT_TRUE(std::filesystem::is_directory(vk::nativePath(paths.DOCPATH)));
    EXPECT_EQ(resolve({}, {{"HOME", drive}}).CONFIGPATH, drive + "\\Velmarko\\");
}
#endif

} // namespace
