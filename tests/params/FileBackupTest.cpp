#include "params/FileBackup.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace vk::test;

TEST(FileBackup, BaseNameTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/john.doe/Documents/Velmarko/format.vkf",
         "/home/john.doe/Documents/Velmarko/format.old"},
        {"/a.b/c.d/format.tar.vkf", "/a.b/c.d/format.old"},
        {"/a.b/noext", "/a.b/noext.old"},
        {"format.vkf", "format.old"},
        {"velmarko.ini", "velmarko.old"},
    };
    for (const auto& [file, base] : cases)
        EXPECT_EQ(vk::backupBaseName(file), base) << file;
}

TEST(FileBackup, RotationWithAllBackupsPresent) {
    TempFolder tmp;
    const std::string base = tmp.dir() + "format.old";
    writeFile(tmp.dir() + "format.vkf", "file");
    writeFile(base, "B");
    for (int n = 1; n <= 9; ++n)
        writeFile(base + std::to_string(n), "B" + std::to_string(n));

    vk::CREATE_BACKUP(tmp.dir() + "format.vkf");

    EXPECT_FALSE(exists(tmp.dir() + "format.vkf"));
    EXPECT_EQ(readFile(base), "file");
    EXPECT_EQ(readFile(base + "1"), "B");
    for (int n = 2; n <= 9; ++n)
        EXPECT_EQ(readFile(base + std::to_string(n)), "B" + std::to_string(n - 1));
    EXPECT_FALSE(exists(base + "10"));
}

TEST(FileBackup, GapsAndMissingFileAreSkipped) {
    TempFolder tmp;
    const std::string base = tmp.dir() + "format.old";
    writeFile(base, "B");
    writeFile(base + "3", "B3");

    vk::CREATE_BACKUP(tmp.dir() + "format.vkf");

    EXPECT_FALSE(exists(base));
    EXPECT_EQ(readFile(base + "1"), "B");
    EXPECT_FALSE(exists(base + "3"));
    EXPECT_EQ(readFile(base + "4"), "B3");
}

} // namespace
