#include "base/FileIdentity.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace vk;

// One file by any of its names: another spelling, a hard link, a symbolic link to it.
TEST(FileIdentity, OneFileByAnyOfItsNames) {
    test::TempFolder folder;
    const std::string file = folder.file("format.vkf");
    std::ofstream(file) << "!T 100\n";
    std::ofstream(folder.file("other.vkf")) << "!T 100\n";
    std::filesystem::create_directory(folder.file("sub"));
    std::filesystem::create_hard_link(file, folder.file("hard.vkf"));
#ifndef _WIN32 // symbolic links need a privilege on Windows
    std::filesystem::create_symlink("../format.vkf", folder.file("sub/link.vkf"));
#endif

    EXPECT_TRUE(isSameFile(file, file));
    EXPECT_TRUE(isSameFile(file, folder.file("sub/../format.vkf")));
    EXPECT_TRUE(isSameFile(file, folder.file("hard.vkf")));
#ifndef _WIN32
    EXPECT_TRUE(isSameFile(folder.file("sub/link.vkf"), file));
#endif
    EXPECT_FALSE(isSameFile(file, folder.file("other.vkf"))); // same content, another file
    EXPECT_FALSE(isSameFile(folder.file("missing.vkf"), folder.file("missing.vkf")));
}
