#include "base/AtomicSave.h"
#include "base/IoError.h"
#include "base/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace vk;
using vk::test::FileSizeLimit;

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
    ::chmod(path.c_str(), 0640);
    saveFileAtomically(path, "new content\n");
    EXPECT_EQ(readTextFile(path), "new content\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesIn(folder.dir()), 1u);

    const std::string fresh = folder.file("fresh.fmc");
    saveFileAtomically(fresh, "");
    EXPECT_TRUE(test::exists(fresh));
    EXPECT_EQ(entriesIn(folder.dir()), 2u);
}

TEST(AtomicSave, FollowsASymbolicLinkToItsTarget) {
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
    {
        test::FileSizeLimit limit(4096);
        EXPECT_THROW(saveFileAtomically(path, std::string(10000, 'x')), IoError);
    }
    EXPECT_EQ(readTextFile(path), "the user's file\n");
    EXPECT_EQ(entriesIn(folder.dir()), 1u);

    try {
        saveFileAtomically(folder.file("missing/format.vkf"), "x");
        FAIL() << "no error for a missing folder";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find("missing/format.vkf"), std::string::npos);
    }
}
