/*
 * Tests how start-up settles on a format file. refreshWorkingCopy compares the fileAge of the
 * master copy with that of format.vkf in the documents folder. When the master is newer, it backs
 * the working copy up to format.old, copies the master in, and reports backedUp, copied,
 * formatMissing and error. fileAge packs a file's time into bit fields, or gives -1 for a missing,
 * folder or unreadable file, and isNewerAge orders those values. prepareStartupFormat does the
 * refresh before it reads the -e and -f switches.
 */
#include "params/StartupFormat.h"
#include "params/FileAge.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace vk::test;
using namespace std::chrono;

// 2020-06-15 12:00:00 UTC: an even second, so +1 s stays in the same two-second step.
const sys_seconds kBase = sys_days{year{2020} / June / 15} + hours{12};
// The same time in 2044, where the packed form has its sign bit set.
const int k2044 = static_cast<int>(
    duration_cast<seconds>(sys_days{year{2044} / June / 15} - sys_days{year{2020} / June / 15})
        .count());

// Sets the modification time to kBase plus offset, converted from system time to the file clock.
void writeFileAt(const std::string& path, const std::string& text, seconds offset) {
    writeFile(path, text);
    std::filesystem::last_write_time(path, file_clock::from_sys(kBase + offset));
}

// The master copy lives in exec/ beside the documents folder doc/, whose format.vkf is the working
// copy.
class WorkingCopyTest : public ::testing::Test {
protected:
    TempFolder m_tmp;
    std::string doc() const { return m_tmp.dir() + "doc/"; }
    std::string master() const { return m_tmp.dir() + "exec/format.vkf"; }
    std::string working() const { return doc() + "format.vkf"; }
    void SetUp() override {
        std::filesystem::create_directories(doc());
        std::filesystem::create_directories(m_tmp.dir() + "exec");
    }
};

struct RefreshCase {
    const char* name;
    std::optional<int> masterAt;  // seconds after kBase; nullopt: no master copy
    std::optional<int> workingAt; // nullopt: no working copy
    // backedUp means the working copy's previous text went to format.old. formatMissing means
    // neither copy exists.
    bool backedUp;
    bool formatMissing;
    const char* workingText; // content of the working copy afterwards, nullptr: none
    const char* backupText;  // content of format.old afterwards, nullptr: none
};

TEST_F(WorkingCopyTest, RefreshTable) {
    // Ages count seconds in two-second steps, so a master 1 s newer than the even kBase has the
    // same age, while 2 s newer wins. A 2044 date sets the packed sign bit yet still counts as
    // newer on either side. Without a working copy the master is copied with no backup, and the
    // old format.old stays.
    const RefreshCase cases[] = {
        {"working older", 3600, 0, true, false, "master", "working"},
        {"working newer", 0, 3600, false, false, "working", nullptr},
        {"same age", 0, 0, false, false, "working", nullptr},
        {"master 1 s newer, same step", 1, 0, false, false, "working", nullptr},
        {"master 2 s newer", 2, 0, true, false, "master", "working"},
        {"master from 2044", k2044, 0, true, false, "master", "working"},
        {"working from 2044", 0, k2044, false, false, "working", nullptr},
        {"no working copy", 0, std::nullopt, false, false, "master", "older backup"},
        {"no master copy", std::nullopt, 0, false, false, "working", nullptr},
        {"neither", std::nullopt, std::nullopt, false, true, nullptr, "older backup"},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty documents folder and no master copy.
        std::filesystem::remove_all(doc());
        std::filesystem::create_directories(doc());
        std::filesystem::remove(master());
        if (c.masterAt)
            writeFileAt(master(), "master", seconds{*c.masterAt});
        if (c.workingAt) {
            writeFileAt(working(), "working", seconds{*c.workingAt});
        } else {
            // Without a working copy, an existing backup shows whether rotation ran.
            writeFile(doc() + "format.old", "older backup");
        }

        const vk::WorkingCopyRefresh result = vk::refreshWorkingCopy(doc(), master());

        EXPECT_EQ(result.backedUp, c.backedUp);
        EXPECT_EQ(result.formatMissing, c.formatMissing);
        EXPECT_EQ(exists(working()), c.workingText != nullptr);
        if (c.workingText) {
            EXPECT_EQ(readFile(working()), c.workingText);
        }
        EXPECT_EQ(exists(doc() + "format.old"), c.backupText != nullptr);
        if (c.backupText) {
            EXPECT_EQ(readFile(doc() + "format.old"), c.backupText);
        }
        // Where a working copy exists no format.old does, so a single rotation never reaches
        // format.old1.
        EXPECT_FALSE(exists(doc() + "format.old1")); // at most the one rotation
        EXPECT_TRUE(result.error.empty()) << result.error;
    }
}

// Everything in the documents folder, name and content.
std::map<std::string, std::string> folderContents(const std::string& folder) {
    // Maps each file name in the folder to its content, so the folder before and after can be
    // compared whole.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

// A master copy that is newer but cannot become the working copy leaves the working copy and
// its backups exactly as they were and says why, however often start-up tries again.
TEST_F(WorkingCopyTest, AFailedRefreshKeepsTheWorkingCopyAndItsBackups) {
    // A 20000-byte master cannot be written under the 4096-byte limit, and "absent/" is a
    // documents folder that does not exist.
    const std::string big(20000, 'm');
    struct Case {
        const char* name;
        bool fullDisk;
        bool withWorkingCopy;
    };
    const Case cases[] = {
#ifndef _WIN32 // a full disk is made with a limit of the file size (setrlimit), POSIX only
        {"full documents folder", true, true},
        {"full documents folder, no working copy", true, false},
#endif
        {"documents folder missing", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(doc());
        std::filesystem::create_directories(doc());
        writeFileAt(master(), big, seconds{3600});
        if (c.withWorkingCopy)
            writeFileAt(working(), "the user's file\n", seconds{0});
        // format.old exists in every case, so a rotation done before the failed copy would show in
        // the comparison.
        writeFile(doc() + "format.old", "backup");
        const auto before = folderContents(doc());
        const std::string folder = c.fullDisk ? doc() : doc() + "absent/";
        // Three attempts, as three start-ups: a retry must not rotate the untouched backups
        // either.
        for (int start = 0; start < 3; ++start) {
            vk::WorkingCopyRefresh result;
            {
#ifndef _WIN32
                std::optional<FileSizeLimit> limit;
                if (c.fullDisk)
                    limit.emplace(4096);
#endif
                result = vk::refreshWorkingCopy(folder, master());
            }
            EXPECT_FALSE(result.error.empty());
            EXPECT_FALSE(result.copied);
            EXPECT_FALSE(result.backedUp);
        }
        EXPECT_EQ(folderContents(doc()), before);
    }
}

// Run as an unprivileged user in a child process: root reads a file of mode 000 all the same.
TEST_F(WorkingCopyTest, AMasterCopyTheUserCannotReadIsNoNewerCopy) {
#ifdef _WIN32
    GTEST_SKIP() << "changes the user with fork and setuid and the mode bits, POSIX only";
#else
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        GTEST_SKIP() << "no unprivileged account";
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to change to the unprivileged account";
    // The master is an hour newer, but the mode 000 given next makes it unreadable to anyone but
    // root.
    writeFileAt(master(), "master", seconds{3600});
    ::chmod(master().c_str(), 0);
    writeFileAt(working(), "the user's file", seconds{0});
    writeFile(doc() + "format.old", "backup");
    ::chmod(doc().c_str(), 0777);
    ::chmod(m_tmp.dir().c_str(), 0755);
    ::chmod(working().c_str(), 0666);
    const auto before = folderContents(doc());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code alone, because a failure recorded in the forked
    // process would never reach the parent's results. _exit skips the cleanup handlers the child
    // inherited.
    if (child == 0) {
        // The group must change first: once setuid drops root, setgid would no longer be allowed.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(100);
        // An unreadable master has no age, so it can never be newer than the working copy.
        if (vk::fileAge(master()) != -1)
            ::_exit(101);
        const vk::WorkingCopyRefresh result = vk::refreshWorkingCopy(doc(), master());
        ::_exit(result.error.empty() && !result.backedUp && !result.copied ? 0 : 102);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100: no change of user, 101: unreadable file has an "
                                         "age, 102: the refresh touched the working copy";
    EXPECT_EQ(folderContents(doc()), before);
#endif
}

TEST(FileAge, MissingOrFolderIsMinusOne) {
    TempFolder tmp;
    EXPECT_EQ(vk::fileAge(tmp.dir() + "absent"), -1);
    // A folder has no age either, though it exists.
    EXPECT_EQ(vk::fileAge(tmp.dir()), -1);
}

TEST(FileAge, PackedDateFields) {
    TempFolder tmp;
    writeFileAt(tmp.dir() + "f", "", seconds{0});
    // The value is taken as unsigned so the shifts read bit fields without sign extension.
    const auto age = static_cast<std::uint32_t>(vk::fileAge(tmp.dir() + "f"));
    EXPECT_EQ(age >> 25, 40u); // 2020 - 1980
    EXPECT_EQ((age >> 21) & 0xFu, 6u);
    EXPECT_EQ(age & 0x1Fu, 0u); // 0 seconds, in two-second steps
}

TEST(FileAge, NewerComparison) {
    const std::int32_t y2044 = static_cast<std::int32_t>(64u << 25 | 1u << 21 | 1u << 16);
    const std::int32_t y2020 = static_cast<std::int32_t>(40u << 25 | 6u << 21 | 15u << 16);
    EXPECT_LT(y2044, 0);
    // A later date wins even with its sign bit set, so the order is not the signed one. -1, the
    // age of no file, is older than any age and newer than none, and equal ages are not newer.
    EXPECT_TRUE(vk::isNewerAge(y2044, y2020));
    EXPECT_FALSE(vk::isNewerAge(y2020, y2044));
    EXPECT_TRUE(vk::isNewerAge(y2020, -1));
    EXPECT_TRUE(vk::isNewerAge(y2044, -1));
    EXPECT_FALSE(vk::isNewerAge(-1, y2020));
    EXPECT_FALSE(vk::isNewerAge(-1, -1));
    EXPECT_FALSE(vk::isNewerAge(y2020, y2020));
}

struct SwitchCase {
    std::vector<std::string> args; // without the program
    bool showEditControls;
    std::string formatFile; // after the fall-back to format.vkf
};

TEST_F(WorkingCopyTest, SwitchesAndFormatFileChoice) {
    writeFile(master(), "master");
    writeFile(doc() + "other.vkf", "other");
    std::filesystem::create_directories(doc() + "folder.vkf");
    // The last -f decides, even an empty one, and it falls back to format.vkf when it names no
    // file or names a folder. -e also matches -edit, other arguments are ignored, and upper-case
    // or "/" switches count only on Windows.
    const SwitchCase cases[] = {
        {{}, false, "format.vkf"},
        {{"-fother.vkf"}, false, "other.vkf"},
        {{"-fabsent.vkf"}, false, "format.vkf"},
        {{"-f"}, false, "format.vkf"},
        {{"-ffolder.vkf"}, false, "format.vkf"},
#ifdef _WIN32 // "/" starts a switch there as "-" does
        {{"-Fother.vkf", "/fother.vkf", "-E", "/e"}, true, "other.vkf"},
#else
        {{"-Fother.vkf", "/fother.vkf", "-E", "/e"}, false, "format.vkf"},
#endif
        {{"-e"}, true, "format.vkf"},
        {{"-edit", "-fabsent.vkf", "-fother.vkf"}, true, "other.vkf"},
        {{"-fother.vkf", "-f"}, false, "format.vkf"},
        {{"-d/x", "-i/y", "x", ""}, false, "format.vkf"},
    };
    for (const SwitchCase& c : cases) {
        // The first argument stands for the program. Named "-eprogram", it must not be read as -e,
        // as the case without switches shows.
        std::vector<std::string> args{"-eprogram"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const vk::StartupFormat result = vk::prepareStartupFormat(doc(), args, master());
        const std::string where = ::testing::PrintToString(c.args);
        EXPECT_FALSE(result.formatMissing) << where;
        EXPECT_EQ(result.showEditControls, c.showEditControls) << where;
        EXPECT_EQ(result.FORMAT_FILE, c.formatFile) << where;
        EXPECT_EQ(result.formatPath, doc() + c.formatFile) << where;
    }
}

TEST_F(WorkingCopyTest, MissingFormatStopsBeforeTheSwitches) {
    // Neither a master nor a working copy exists here, so -e and -f are not applied and formatPath
    // stays empty.
    const vk::StartupFormat result =
        vk::prepareStartupFormat(doc(), {"prog", "-e", "-fother.vkf"}, master());
    EXPECT_TRUE(result.formatMissing);
    EXPECT_FALSE(result.showEditControls);
    EXPECT_EQ(result.formatPath, "");
}

} // namespace
