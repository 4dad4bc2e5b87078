#include "params/LogFile.h"

#include "base/IoError.h"
#ifdef _WIN32
#include "base/Win32Text.h"
#endif

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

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

// A log that cannot become the ".old" log (here a folder holds that name; on Windows another
// program may hold the log without letting it be moved) takes the line all the same, and says
// once that it grows past its limit.
TEST(LogFile, LogThatCannotBeMovedTakesTheLineAndSaysSoOnce) {
    TempFolder tmp;
    std::filesystem::create_directories(tmp.dir() + "velmarkoset.log.old/keep");
    const vk::LogFile log(tmp.dir(), 20);
    log.LOG("line 01");
    log.LOG("line 02");
    try {
        log.LOG("line 03");
        ADD_FAILURE() << "the failed move was not said";
    } catch (const vk::LogNotMoved& error) {
        EXPECT_NE(std::string(error.what()).find("is over its limit of 20 bytes and cannot become"),
                  std::string::npos)
            << error.what();
    }
    log.LOG("line 04"); // said once
    EXPECT_EQ(readFile(log.path()), "line 01\r\nline 02\r\nline 03\r\nline 04\r\n");
}

// Only a regular file is a log. A FIFO (whose open would wait for a reader for ever), a device
// or a socket under the log's name is refused with its kind, at once, and never moved.
TEST(LogFile, NameThatIsNoRegularFileIsRefusedAtOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs, device links and sockets under a file name are POSIX cases";
#else
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* kind;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "it is a FIFO, not a regular file"},
        {"device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); },
         "it is a device, not a regular file"},
        {"socket",
         [](const std::string& path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "it is a socket, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const std::string path = tmp.dir() + "velmarkoset.log";
        c.make(path);
        const vk::LogFile log(tmp.dir(), 4);
        auto outcome = std::async(std::launch::async, [&log] {
            try {
                log.LOG("a line");
            } catch (const vk::IoError& e) {
                return std::string(e.what());
            }
            return std::string("written");
        });
        if (outcome.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Held in the open: a reader lets it go, so that the test can end.
            const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            outcome.wait();
            ::close(reader);
            FAIL() << "the line waited for a reader";
        }
        const std::string said = outcome.get();
        EXPECT_NE(said.find("Cannot open log file"), std::string::npos) << said;
        EXPECT_NE(said.find(c.kind), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(path + ".old"));
    }
#endif
}

} // namespace
