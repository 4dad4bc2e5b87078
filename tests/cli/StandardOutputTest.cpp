#include "cli/StandardOutput.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// What a command prints reaches its place byte for byte: a snapshot's CR LF stays CR LF and a
// lone LF stays LF. (The C library of Windows opens its descriptors in text mode, which would
// write each LF as CR LF.)
TEST(StandardOutput, WritesTheBytesAsTheyAre) {
    vk::test::TempFolder folder;
    const std::string path = folder.file("out.fmc");
#ifdef _WIN32
    const int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0600);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
#endif
    ASSERT_GE(fd, 0);
    {
        vk::StandardOutput output(fd);
        std::ostream out(&output);
        out << "$05, 1, 0,\"Max speed\",1200\r\n{\"equal\": true}\n" << std::flush;
        EXPECT_EQ(output.error(), 0);
    }
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
    EXPECT_EQ(vk::test::readFile(path), "$05, 1, 0,\"Max speed\",1200\r\n{\"equal\": true}\n");
}

} // namespace
