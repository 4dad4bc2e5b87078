#include "params/LogFile.h"

#include "base/IoError.h"
#ifdef _WIN32
#include "base/Win32Text.h"
#endif

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace vk::test;

TEST(LogFile, AppendsLinesWithCrLfAcrossInstances) {
    TempFolder tmp;
    writeFile(tmp.dir() + "velmarkoset.log", "earlier run\r\n");
    vk::LogFile(tmp.dir()).LOG("Block 3 not received");
    const vk::LogFile log(tmp.dir());
    log.LOG("");
    log.LOG("last");
    EXPECT_EQ(readFile(tmp.dir() + "velmarkoset.log"),
              "earlier run\r\nBlock 3 not received\r\n\r\nlast\r\n");
}

TEST(LogFile, CreatesMissingFile) {
    TempFolder tmp;
    vk::LogFile(tmp.dir()).LOG("first");
    EXPECT_EQ(readFile(tmp.dir() + "velmarkoset.log"), "first\r\n");
}

// The file stays open between lines; a log that another program deletes, moves away or
// replaces between two lines gets the next line under its name, as a file opened anew would.
TEST(LogFile, LineAfterTheFileWasDeletedMovedOrReplacedGoesToTheFileOfThatName) {
    struct Case {
        const char* name;
        void (*change)(const std::string& path);
        const char* expected;
    };
    // On Windows a file open elsewhere keeps its name until the last handle goes ("delete
    // pending"), and wine does not replace it by a rename: deleting and replacing the open log
    // are POSIX cases.
    const Case cases[] = {
#ifndef _WIN32
        {"deleted", [](const std::string& path) { std::filesystem::remove(path); }, "second\r\n"},
#endif
        {"moved away", [](const std::string& path) { std::filesystem::rename(path, path + ".1"); },
         "second\r\n"},
#ifndef _WIN32
        {"replaced",
         [](const std::string& path) {
             writeFile(path + ".new", "new file\r\n");
             std::filesystem::rename(path + ".new", path);
         },
         "new file\r\nsecond\r\n"},
#endif
        {"written to by another program",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::app) << "other\r\n";
         },
         "first\r\nother\r\nsecond\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const vk::LogFile log(tmp.dir());
        log.LOG("first");
        c.change(log.path());
        log.LOG("second");
        EXPECT_EQ(readFile(log.path()), c.expected);
    }
}

TEST(LogFile, FailedLineIsReportedAndTheNextOneOpensTheFileAgain) {
#ifdef _WIN32
    GTEST_SKIP() << "the name of a file open elsewhere cannot be taken by a folder on Windows";
#endif
    TempFolder tmp;
    const vk::LogFile log(tmp.dir());
    log.LOG("first");
    std::filesystem::remove(log.path());
    std::filesystem::create_directory(log.path()); // the name now leads to a folder
    EXPECT_THROW(log.LOG("lost"), vk::IoError);
    std::filesystem::remove(log.path());
    log.LOG("third");
    EXPECT_EQ(readFile(log.path()), "third\r\n");
}

TEST(LogFile, FailureRaisesIoErrorNamingTheFile) {
    TempFolder tmp;
    const vk::LogFile log(tmp.dir() + "missing/");
    try {
        log.LOG("line");
        FAIL() << "no IoError";
    } catch (const vk::IoError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(tmp.dir() + "missing/velmarkoset.log"), std::string::npos) << what;
#ifdef _WIN32
        EXPECT_NE(what.find(vk::win32ErrorText(3)), std::string::npos) << what; // path not found
#else
        EXPECT_NE(what.find("No such file or directory"), std::string::npos) << what;
#endif
    }
}

// The log stays under its limit: the line that would take it over moves the log to ".old",
// replacing the previous one, and starts a new log; a longer line than the limit has a file of
// its own. Two programs logging to the same file move it once between them.
TEST(LogFile, LineThatWouldPassTheLimitStartsANewLogAndKeepsOneOld) {
    TempFolder tmp;
    const std::string old = tmp.dir() + "velmarkoset.log.old";
    const vk::LogFile first(tmp.dir(), 30);  // lines of 9 bytes with their CR LF:
    const vk::LogFile second(tmp.dir(), 30); // three fit
    writeFile(old, "from an earlier run\r\n");
    first.LOG("line 01");
    second.LOG("line 02");
    first.LOG("line 03");
    EXPECT_EQ(readFile(first.path()), "line 01\r\nline 02\r\nline 03\r\n");
    second.LOG("line 04");
    first.LOG("line 05");
    EXPECT_EQ(readFile(old), "line 01\r\nline 02\r\nline 03\r\n");
    EXPECT_EQ(readFile(first.path()), "line 04\r\nline 05\r\n");
#ifndef _WIN32 // wine does not rename over a log that another handle still holds open
    first.LOG("line 06");
    second.LOG("a line longer than the whole limit");
    second.LOG("line 07");
    EXPECT_EQ(readFile(old), "a line longer than the whole limit\r\n");
    EXPECT_EQ(readFile(first.path()), "line 07\r\n");
#endif

    // The default limit is one megabyte.
    TempFolder full;
    const std::string path = full.dir() + "velmarkoset.log";
    writeFile(path, std::string(1024 * 1024 - 9, 'x'));
    vk::LogFile(full.dir()).LOG("fits");
    EXPECT_FALSE(std::filesystem::exists(path + ".old"));
    vk::LogFile(full.dir()).LOG("passes");
    EXPECT_EQ(std::filesystem::file_size(path + ".old"), 1024u * 1024u - 3u);
    EXPECT_EQ(readFile(path), "passes\r\n");
}

// A log name that leads to a device is written to and never moved.
TEST(LogFile, DeviceUnderTheLogsNameIsNotMoved) {
#ifdef _WIN32
    GTEST_SKIP() << "a symbolic link to /dev/null, POSIX only";
#endif
    TempFolder tmp;
    std::filesystem::create_symlink("/dev/null", tmp.dir() + "velmarkoset.log");
    const vk::LogFile log(tmp.dir(), 4);
    log.LOG("a line");
    log.LOG("another line");
    EXPECT_TRUE(std::filesystem::is_symlink(log.path()));
    EXPECT_FALSE(std::filesystem::exists(log.path() + ".old"));
}

} // namespace
