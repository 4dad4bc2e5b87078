/*
 * Checks how the Documents folder is found. `documentsEntryOfUserDirs` takes the
 * `XDG_DOCUMENTS_DIR` value out of `user-dirs.dirs` text and resolves `$HOME` against a given
 * home. `userDocumentsFolder` chooses among several sources in order: the environment variable,
 * the file under `XDG_CONFIG_HOME`, the file under `$HOME/.config`, and finally `$HOME/Documents`.
 * Every lookup gets its environment from `fakeEnvironment`, and files are written into a
 * `TempFolder`. On Windows the XDG tests are skipped, and the shell's known folder is checked
 * instead.
 */
#include "params/UserDocumentsFolder.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using namespace vk::test;

// One `user-dirs.dirs` text and the path it should yield with home `/home/u`; an empty expected
// path means no usable entry.
struct EntryCase {
    std::string text;
    std::string expected;
};

// The cases cover skipped comment lines and leading spaces, the `${HOME}` form, a CRLF ending,
// escaped quotes that are unescaped, and a later line winning over an earlier one. Each rejected
// case yields an empty result.
TEST(UserDocumentsFolder, EntryOfUserDirsTable) {
    const EntryCase cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/u/Docs"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"${HOME}/D\"\n",
         "/home/u/D"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\r\n", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "/home/u/My \"Docs\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "/home/u/b"},
        {"XDG_DOCUMENTS_DIR=\"Docs\"\n", ""},     // neither absolute nor under $HOME
        {"XDG_DOCUMENTS_DIR=\"$HOMEx/D\"\n", ""}, // another variable
        {"#XDG_DOCUMENTS_DIR=\"/x\"\n", ""},
        {"XDG_DOCUMENTS_DIR_OLD=\"/x\"\n", ""},
        {"", ""},
    };
    // The source text is streamed on failure, so a broken case can be told from the others.
    for (const EntryCase& c : cases)
        EXPECT_EQ(vk::documentsEntryOfUserDirs(c.text, "/home/u"), c.expected) << c.text;
    // With an empty home, a `$HOME` entry yields nothing rather than the bare `/D`.
    EXPECT_EQ(vk::documentsEntryOfUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/D\"\n", ""), "");
}

TEST(UserDocumentsFolder, Precedence) {
#ifdef _WIN32
    GTEST_SKIP() << "the XDG user directories are not read on Windows (KnownFolderOnWindows)";
#endif
    // The two files disagree: the one under `HOME` names `Dokumente` and the one under
    // `XDG_CONFIG_HOME` names `/srv/papers`, so each result shows which source won.
    TempFolder tmp;
    const std::string home = tmp.dir() + "home";
    const std::string configHome = tmp.dir() + "cfg";
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(configHome);
    writeFile(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    writeFile(configHome + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n");

    using Env = std::map<std::string, std::string>;
    // The environment variable outranks both files.
    EXPECT_EQ(vk::userDocumentsFolder(
                  fakeEnvironment(Env{{"XDG_DOCUMENTS_DIR", "/env/docs"}, {"HOME", home}})),
              "/env/docs");
    // When `XDG_CONFIG_HOME` is set, its file is read instead of the one under `$HOME/.config`.
    EXPECT_EQ(vk::userDocumentsFolder(
                  fakeEnvironment(Env{{"XDG_CONFIG_HOME", configHome}, {"HOME", home}})),
              "/srv/papers");
    EXPECT_EQ(vk::userDocumentsFolder(fakeEnvironment(Env{{"HOME", home}})), home + "/Dokumente");
    // A home with no `.config` folder still gives `home/Documents`, even though that folder does
    // not exist.
    EXPECT_EQ(vk::userDocumentsFolder(fakeEnvironment(Env{{"HOME", tmp.dir() + "bare"}})),
              tmp.dir() + "bare/Documents");
    // Without `HOME` there is nothing to fall back on, so the result is empty.
    EXPECT_EQ(vk::userDocumentsFolder(fakeEnvironment(Env{})), "");
}

TEST(UserDocumentsFolder, UserDirsFileThatCannotBeReadNamesNoFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "the XDG user directories are not read on Windows, which has no FIFOs";
#else
    // A FIFO would block the lookup for ever; a byte-order mark must not hide the first line.
    TempFolder tmp;
    const std::string configHome = tmp.dir() + "cfg";
    std::filesystem::create_directories(configHome);
    const auto lookup = [&] {
        return vk::userDocumentsFolder(fakeEnvironment(
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", configHome}, {"HOME", "/h"}}));
    };
    // A FIFO takes the place of the file; the lookup must skip it and fall back to `/h/Documents`.
    ASSERT_EQ(::mkfifo((configHome + "/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(lookup(), "/h/Documents");
    std::filesystem::remove(configHome + "/user-dirs.dirs");
    // The FIFO is replaced by a regular file whose first line begins with the mark.
    writeFile(configHome + "/user-dirs.dirs", "\xEF\xBB\xBFXDG_DOCUMENTS_DIR=\"/srv/p\"\n");
    EXPECT_EQ(lookup(), "/srv/p");
#endif
}

#ifdef _WIN32
// The shell's known folder for Documents: an existing folder, with a drive or a server, and
// whatever the environment says of XDG folders does not move it.
TEST(UserDocumentsFolder, KnownFolderOnWindows) {
    // `XDG_DOCUMENTS_DIR` is set here only to show that Windows ignores it.
    const std::string documents = vk::userDocumentsFolder(
        fakeEnvironment(std::map<std::string, std::string>{{"XDG_DOCUMENTS_DIR", "/env/docs"}}));
    ASSERT_FALSE(documents.empty());
    EXPECT_TRUE(std::filesystem::is_directory(vk::nativePath(documents))) << documents;
    // Index 1 being `:` means a drive letter such as `C:`, and a leading double backslash means a
    // server path.
    EXPECT_TRUE(documents.size() > 2 && (documents[1] == ':' || documents.starts_with("\\\\")))
        << documents;
    // The fake and the real process environment must give the same folder.
    EXPECT_EQ(documents, vk::userDocumentsFolder(vk::processEnvironment()));
}
#endif

} // namespace
