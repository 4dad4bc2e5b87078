#include "base/TextFile.h"
#include "base/IoError.h"
#include "base/NativePath.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace vk;

namespace {

std::string readError(const std::string& path) {
    try {
        readTextFile(path);
    } catch (const IoError& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST(TextFile, ReadsWholeFileWithoutByteOrderMark) {
    test::TempFolder folder;
    const std::string path = folder.file("bom.vkf");
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF[Group]\r\nline2\n";
    EXPECT_EQ(readTextFile(path), "[Group]\r\nline2\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "x\xEF\xBB\xBF";
    EXPECT_EQ(readTextFile(path), "x\xEF\xBB\xBF");
}

// Reading a FIFO would block until a writer appears, a device may never end, and a huge file
// would be read whole into memory: all are refused before anything is read.
TEST(TextFile, RefusesWhatIsNotASmallRegularFile) {
    test::TempFolder folder;
#ifndef _WIN32 // no FIFOs in a folder, no /dev/zero on Windows
    const std::string fifo = folder.file("pipe.vkf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#endif
    const std::string big = folder.file("big.vkf");
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, kMaxTextFileSize + 1);
    const std::string exact = folder.file("exact.vkf");
    std::ofstream(exact, std::ios::binary).close();
    std::filesystem::resize_file(exact, kMaxTextFileSize);

#ifndef _WIN32
    EXPECT_EQ(readError(fifo), "Cannot read \"" + fifo + "\": it is not a regular file");
    EXPECT_EQ(readError("/dev/zero"), "Cannot read \"/dev/zero\": it is not a regular file");
#else
    // Windows' device names are devices in every folder: reading NUL would give an empty file,
    // COM1 would wait for a serial port.
    for (const std::string& device : std::vector<std::string>{"NUL", "nul", "CON", "COM1", "lpt9",
                                                              "aux.vkf", folder.file("nul.fmc")})
        EXPECT_EQ(readError(device), "Cannot read \"" + device + "\": it is not a regular file");
#endif
    EXPECT_EQ(readError(folder.dir()), "Cannot read \"" + folder.dir() + "\": it is a folder");
    EXPECT_NE(readError(big).find("it is larger than 16 MB"), std::string::npos);
    EXPECT_EQ(readError(folder.file("none.vkf")),
              "Cannot open \"" + folder.file("none.vkf") + "\": No such file or directory");
    EXPECT_EQ(readTextFile(exact).size(), kMaxTextFileSize);
}

// The names Windows keeps for devices, in any folder and with any extension, and names that
// only look like them.
TEST(TextFile, WindowsDeviceNames) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"NUL", true},       {"nul", true},         {"Con", true},          {"COM1", true},
        {"lpt9.txt", true},  {"dir/aux.vkf", true}, {"prn.tar.gz", true},   {"COM0", false},
        {"COM10", false},    {"nullable", false},   {"console.vkf", false}, {"format.vkf", false},
        {"dir/nul/x", false}};
    for (const auto& [name, device] : cases)
        EXPECT_EQ(isWindowsDeviceName(name), device) << name;
}

TEST(TextFile, SplitsLinesAtEveryKindOfLineEnd) {
    const auto lines = splitLines("a\r\nb\rc\n\nd");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "d");
    EXPECT_TRUE(splitLines("").empty());
}
