/*
 * Drives runPathsCommand with arguments, an environment given by fakeEnvironment, and two string
 * streams, then checks its exit status and output. On success it prints one JSON line naming the
 * documents folder, the config folder and the ini file. On a usage error it returns status 2,
 * prints nothing on standard output and writes the usage text to the error stream.
 */
#include "cli/PathsCommand.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace vk::test;
using Env = std::map<std::string, std::string>;

struct PathsRun {
    int status;
    std::string out;
    std::string err;
};

// Collects the status and what each stream received, so a case can compare them whole.
PathsRun runPaths(const std::vector<std::string>& args, const Env& env) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = vk::runPathsCommand(args, fakeEnvironment(env), out, err);
    return {status, out.str(), err.str()};
}

TEST(PathsCommand, DefaultFoldersAreCreatedAndPrinted) {
#ifdef _WIN32
    GTEST_SKIP() << "asserts the POSIX separator and XDG documents folder (WindowsPathCases)";
#endif
    TempFolder tmp;
    std::filesystem::create_directories(tmp.dir() + "home/Documents");
    // With only HOME set, documents go to HOME/Documents/Velmarko/ and the config to
    // HOME/Velmarko/, and both folders are created.
    const PathsRun run = runPaths({}, {{"HOME", tmp.dir() + "home"}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"documents\": \"" + tmp.dir() + "home/Documents/Velmarko/\", " +
                           "\"config\": \"" + tmp.dir() + "home/Velmarko/\", " +
                           "\"ini\": \"velmarko.ini\"}\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_directory(tmp.dir() + "home/Velmarko"));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.dir() + "home/Documents/Velmarko"));
}

struct ArgsCase {
    std::vector<std::string> args;
    std::string expected;
};

TEST(PathsCommand, SwitchFormsAndJsonEscaping) {
#ifdef _WIN32
    GTEST_SKIP() << "asserts the POSIX separator and XDG documents folder (WindowsPathCases)";
#endif
    // velmarkodoc and velmarkoconf give the defaults, and a missing trailing separator is added,
    // as "/env/doc" shows.
    const Env env{{"velmarkodoc", "/env/doc"}, {"velmarkoconf", "/env/cfg/"}};
    // -i and -I take the path of the ini file and split it into folder and name. A value may
    // follow its switch directly or be the next argument, and a later -D replaces -d. "-iä.ini"
    // has no folder, so config is empty. Quotes, backslashes, the tab and the control byte are
    // escaped for JSON, while the non-ASCII bytes pass through.
    const ArgsCase cases[] = {
        {{}, R"({"documents": "/env/doc/", "config": "/env/cfg/", "ini": "velmarko.ini"})"},
        {{"-d/x", "-i/c/site.ini"}, R"({"documents": "/x/", "config": "/c/", "ini": "site.ini"})"},
        {{"-d", "/x", "-I", "/c/site.ini"},
         R"({"documents": "/x/", "config": "/c/", "ini": "site.ini"})"},
        {{"-d/a", "-D", "/b"},
         R"({"documents": "/b/", "config": "/env/cfg/", "ini": "velmarko.ini"})"},
        {{"-d/my \"docs\"\\\t\x01", "-iä.ini"},
         R"({"documents": "/my \"docs\"\\\t\u0001/", "config": "", "ini": "ä.ini"})"},
    };
    for (const ArgsCase& c : cases) {
        const PathsRun run = runPaths(c.args, env);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.expected + "\n") << ::testing::PrintToString(c.args);
    }
}

TEST(PathsCommand, UnknownArgumentOrMissingValueIsAUsageError) {
    // A switch without its value never takes the next switch as the folder.
    const std::vector<std::vector<std::string>> cases = {
#ifndef _WIN32 // a switch there, as "-d/x"
        {"/d/x"},
#endif
#ifdef _WIN32 // the next switch written as Windows writes it is no value either
        {"/d", "/iC:\\x"},
#endif
        {"-e"},
        {"docs"},
        {"-d"},
        {"-d", "-i/tmp/y/"},
        {"-i", "-d/x"},
        {"-d/x", "-I"}};
    for (const auto& args : cases) {
        const PathsRun run = runPaths(args, {});
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: velmarko paths"), std::string::npos);
    }
    // A folder longer than a folder switch takes is refused, never cut to another folder.
    const PathsRun tooLong = runPaths({"-i/" + std::string(300, 'c')}, {});
    EXPECT_EQ(tooLong.status, 2);
    EXPECT_EQ(tooLong.out, "");
    EXPECT_EQ(tooLong.err, "velmarko paths: -i: the folder name is 301 bytes long, and a folder "
                           "switch takes at most 255; nothing was cut off\n");
    // --help is no error: it returns status 0 and prints the usage on standard output.
    const PathsRun help = runPaths({"--help"}, {});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: velmarko paths"), std::string::npos);
}

#ifdef _WIN32
// The switches as Windows writes them, the value after the switch or apart from it, and a
// folder of the JSON with its backslashes escaped.
TEST(PathsCommand, WindowsSwitchForms) {
    // A "/" switch takes its value attached or apart, and velmarkoconf naming only "cfg.ini" gives
    // an empty config folder.
    const ArgsCase cases[] = {
        {{"/dC:\\boards", "/i", "\\\\server\\share\\site.ini"},
         R"({"documents": "C:\\boards\\", "config": "\\\\server\\share\\", "ini": "site.ini"})"},
        {{"-d", "C:/boards/"}, R"({"documents": "C:/boards/", "config": "", "ini": "cfg.ini"})"},
    };
    for (const ArgsCase& c : cases) {
        const PathsRun run = runPaths(c.args, {{"velmarkoconf", "cfg.ini"}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.expected + "\n") << ::testing::PrintToString(c.args);
    }
}
#endif

} // namespace
