#include "base/AtomicSave.h"
#include "base/IoError.h"
#include "base/NativePath.h"
#include "base/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace vk;

namespace {

std::size_t entriesIn(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

} // namespace

TEST(AtomicSave, ReplacesTheFileAndKeepsItsPermissions) {
    test::TempFolder folder;
    const std::string path = folder.file("snap.fmc");
    std::ofstream(path) << "old";
#ifndef _WIN32 // permission bits are POSIX's
    ::chmod(path.c_str(), 0640);
#endif
    saveFileAtomically(path, "new content\n");
    EXPECT_EQ(readTextFile(path), "new content\n");
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
    EXPECT_EQ(entriesIn(folder.dir()), 1u);

    const std::string fresh = folder.file("fresh.fmc");
    saveFileAtomically(fresh, "");
    EXPECT_TRUE(test::exists(fresh));
    EXPECT_EQ(entriesIn(folder.dir()), 2u);
}

TEST(AtomicSave, FollowsASymbolicLinkToItsTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows and are not made there";
#endif
    test::TempFolder folder;
    const std::string target = folder.file("real.vkf");
    std::ofstream(target) << "old";
    const std::string link = folder.file("link.vkf");
    std::filesystem::create_symlink(target, link);
    saveFileAtomically(link, "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readTextFile(target), "new");
}

TEST(AtomicSave, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    test::TempFolder folder;
    const std::string path = folder.file("format.vkf");
    std::ofstream(path) << "the user's file\n";
#ifndef _WIN32 // a full disk is made with a limit of the file size (setrlimit)
    {
        test::FileSizeLimit limit(4096);
        EXPECT_THROW(saveFileAtomically(path, std::string(10000, 'x')), IoError);
    }
    EXPECT_EQ(readTextFile(path), "the user's file\n");
    EXPECT_EQ(entriesIn(folder.dir()), 1u);
#endif

    try {
        saveFileAtomically(folder.file("missing/format.vkf"), "x");
        FAIL() << "no error for a missing folder";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find("missing/format.vkf"), std::string::npos);
    }
}

namespace {

// A name of each kind that is not a regular file, made in `folder`; the character device is a
// second null device, made only where the test may (as root).
struct SpecialFile {
    const char* kind;
    std::string path;
    const char* reason;
};

std::vector<SpecialFile> specialFiles(const test::TempFolder& folder) {
    std::vector<SpecialFile> files;
#ifndef _WIN32 // FIFOs, sockets and device nodes in a folder are POSIX's
    const std::string fifo = folder.file("fifo.fmc");
    if (::mkfifo(fifo.c_str(), 0644) == 0)
        files.push_back({"FIFO", fifo, "is a FIFO (named pipe)"});
    const std::string socketPath = folder.file("socket.fmc");
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() < sizeof address.sun_path) {
        std::strcpy(address.sun_path, socketPath.c_str());
        if (::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            files.push_back({"socket", socketPath, "is a socket"});
    }
    ::close(socketFd);
    const std::string device = folder.file("null.fmc");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        files.push_back({"character device", device, "is a character device"});
#endif
    const std::string dir = folder.file("folder.fmc");
    std::filesystem::create_directory(dir);
    files.push_back({"folder", dir, "is a folder"});
    return files;
}

std::filesystem::file_type typeOf(const std::string& path) {
    return std::filesystem::symlink_status(path).type();
}

} // namespace

// Only a regular file is replaced: a device, a FIFO a reader waits on, a socket or a folder is
// refused with its kind named, directly or through a link, and stays what it was.
TEST(AtomicSave, RefusesWhatIsNotARegularFile) {
    test::TempFolder folder;
    for (const SpecialFile& special : specialFiles(folder)) {
        SCOPED_TRACE(special.kind);
        const std::string link = folder.file(std::string("link to ") + special.kind);
#ifdef _WIN32 // no symbolic links there: the link stands for the name itself
        std::filesystem::create_directory(link);
#else
        std::filesystem::create_symlink(special.path, link);
#endif
        for (const std::string& name : {special.path, link}) {
            const auto type = typeOf(special.path);
            EXPECT_EQ(replaceRefusal(name), special.reason);
            try {
                saveFileAtomically(name, "snapshot\n");
                ADD_FAILURE() << "saved over " << name;
            } catch (const IoError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "Cannot write \"" + name + "\": " + special.reason);
            }
            EXPECT_EQ(typeOf(special.path), type);
#ifndef _WIN32
            EXPECT_TRUE(std::filesystem::is_symlink(link));
#endif
        }
    }
    // Nothing but the special files and their links: no temporary file was left.
    for (const auto& entry : std::filesystem::directory_iterator(folder.dir()))
        EXPECT_NE(entry.path().filename().string().rfind(".", 0), 0u) << entry.path();
}

// A file without write permission is not replaced. Root may write any file, so the rule is the
// mode's write bits, not only what access() says for the user running the test.
TEST(AtomicSave, RefusesAReadOnlyFile) {
    test::TempFolder folder;
    const std::string path = folder.file("kept.fmc");
    std::ofstream(path, std::ios::binary) << "the user's file\n";
    namespace fs = std::filesystem;
    // On Windows the file's read-only attribute.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(replaceRefusal(path), "is read-only");
    EXPECT_THROW(saveFileAtomically(path, "new\n"), IoError);
    EXPECT_EQ(readTextFile(path), "the user's file\n");
    EXPECT_EQ(entriesIn(folder.dir()), 1u);

    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(replaceRefusal(path), "");
    saveFileAtomically(path, "new\n");
    EXPECT_EQ(readTextFile(path), "new\n");
}

// A link stays a link whatever it leads to: a chain of relative and absolute links, or a link
// to a name that does not exist yet, which the save creates. A loop of links is an error.
TEST(AtomicSave, ReplacesTheFileAtTheEndOfAChainOfLinks) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows and are not made there";
#endif
    test::TempFolder folder;
    std::filesystem::create_directory(folder.file("sub"));
    const std::string real = folder.file("sub/real.fmc");
    std::ofstream(real) << "old";
    std::filesystem::create_symlink("real.fmc", folder.file("sub/first"));        // relative
    std::filesystem::create_symlink("sub/first", folder.file("second"));          // relative
    std::filesystem::create_symlink(folder.file("second"), folder.file("third")); // absolute
    EXPECT_EQ(replacedFile(folder.file("third")), real);
    saveFileAtomically(folder.file("third"), "new");
    EXPECT_EQ(readTextFile(real), "new");
    for (const char* link : {"sub/first", "second", "third"})
        EXPECT_TRUE(std::filesystem::is_symlink(folder.file(link))) << link;

    std::filesystem::create_symlink("sub/missing.fmc", folder.file("dangling"));
    saveFileAtomically(folder.file("dangling"), "created");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("dangling")));
    EXPECT_EQ(readTextFile(folder.file("sub/missing.fmc")), "created");

    std::filesystem::create_symlink("loop-b", folder.file("loop-a"));
    std::filesystem::create_symlink("loop-a", folder.file("loop-b"));
    EXPECT_THROW(saveFileAtomically(folder.file("loop-a"), "x"), IoError);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("loop-a")));
}

// The temporary files that a killed save left behind go with the next save of the same name:
// only those of that name, of a process that is gone, and not written to for a while.
TEST(AtomicSave, RemovesTemporaryFilesThatAKilledSaveLeftBehind) {
    test::TempFolder folder;
#ifdef _WIN32
    // Process numbers there are multiples of four: this one is no process.
    const std::string gone = "999999999";
    const std::string alive = std::to_string(::_getpid());
#else
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string alive = std::to_string(::getppid());
#endif
    const auto leftOver = [&](const std::string& name, bool old) {
        const std::string path = folder.file(name);
        std::ofstream(path) << "half a snapsh";
        if (old) {
#ifdef _WIN32
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::hours(1));
#else
            const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
#endif
        }
        return path;
    };
    const std::string removed = leftOver(".snap.fmc.tmp-" + gone + "-a1B2c3", true);
    const std::vector<std::string> kept = {
        leftOver(".snap.fmc.tmp-" + alive + "-a1B2c3", true), // its process still runs
        leftOver(".snap.fmc.tmp-" + gone + "-d4E5f6", false), // written to a moment ago
        leftOver(".other.fmc.tmp-" + gone + "-a1B2c3", true), // another file's
        leftOver(".snap.fmc.tmp-notes", true),                // not a name the save makes
    };
    saveFileAtomically(folder.file("snap.fmc"), "whole\n");
    EXPECT_EQ(readTextFile(folder.file("snap.fmc")), "whole\n");
    EXPECT_FALSE(test::exists(removed));
    for (const std::string& path : kept)
        EXPECT_TRUE(test::exists(path)) << path;
    EXPECT_EQ(entriesIn(folder.dir()), 1u + kept.size());
}

// A name outside the ANSI code page (UTF-8 in the core, UTF-16 at the system on Windows): the
// file is created, replaced over its old content and read back under that name, and nothing
// else is left in the folder.
TEST(AtomicSave, NameWithCharactersOfEveryScript) {
    test::TempFolder folder;
    const std::string path = folder.file("Motor-\xC3\xA4\xE2\x82\xAC.vkf"); // "Motor-ä€.vkf"
    saveFileAtomically(path, "first\r\n");
    saveFileAtomically(path, "second\r\n");
    EXPECT_EQ(readTextFile(path), "second\r\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nativePath(folder.dir())))
        names.push_back(utf8Name(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{"Motor-\xC3\xA4\xE2\x82\xAC.vkf"});
}

#ifdef _WIN32
// A program that holds the file open without letting it be replaced (no FILE_SHARE_DELETE)
// makes the move fail: the save says so after trying again for a moment, the file keeps its
// content and the temporary file is gone.
TEST(AtomicSave, AFileHeldOpenWithoutSharingIsLeftWhole) {
    test::TempFolder folder;
    const std::string path = folder.file("snap.fmc");
    std::ofstream(path, std::ios::binary) << "the user's file\n";
    const HANDLE held = ::CreateFileW(nativePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(saveFileAtomically(path, "new\n"), IoError);
    ::CloseHandle(held);
    EXPECT_EQ(readTextFile(path), "the user's file\n");
    EXPECT_EQ(entriesIn(folder.dir()), 1u);
    saveFileAtomically(path, "new\n");
    EXPECT_EQ(readTextFile(path), "new\n");
}

// The names Windows keeps for devices are never written to as files, in any folder.
TEST(AtomicSave, RefusesWindowsDeviceNames) {
    test::TempFolder folder;
    for (const std::string& name :
         std::vector<std::string>{"NUL", "COM1", folder.file("nul.fmc")}) {
        EXPECT_EQ(replaceRefusal(name), "is a device (a name Windows keeps for one)") << name;
        EXPECT_THROW(saveFileAtomically(name, "x\n"), IoError) << name;
    }
    EXPECT_EQ(entriesIn(folder.dir()), 0u);
}

// The temporary file of a save is hidden, as its dot-name hides it elsewhere; the saved file
// takes the attributes of the file it replaces, and a new file is not hidden.
TEST(AtomicSave, TemporaryFileIsHiddenAndAReplacedFileKeepsItsAttributes) {
    test::TempFolder folder;
    const auto attributes = [](const std::string& path) {
        return ::GetFileAttributesW(nativePath(path).c_str());
    };
    const std::string reserved = reserveTemporaryName(folder.file("snap.fmc"));
    EXPECT_NE(attributes(reserved) & FILE_ATTRIBUTE_HIDDEN, 0u);
    std::filesystem::remove(nativePath(reserved));

    const std::string fresh = folder.file("new.fmc");
    saveFileAtomically(fresh, "new\n");
    EXPECT_EQ(attributes(fresh) & FILE_ATTRIBUTE_HIDDEN, 0u);

    const std::string hidden = folder.file("hidden.fmc");
    std::ofstream(hidden, std::ios::binary) << "old\n";
    ASSERT_TRUE(::SetFileAttributesW(nativePath(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
    saveFileAtomically(hidden, "new\n");
    EXPECT_EQ(readTextFile(hidden), "new\n");
    EXPECT_NE(attributes(hidden) & FILE_ATTRIBUTE_HIDDEN, 0u);
    saveFileAtomically(fresh, "again\n");
    EXPECT_EQ(attributes(fresh) & FILE_ATTRIBUTE_HIDDEN, 0u);
}
#endif
