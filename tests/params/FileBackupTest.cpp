/*
 * Checks the naming and rotation of backups. backupBaseName keeps a path up to the first dot of
 * its last component and puts ".old" there. CREATE_BACKUP moves a file under that name after
 * shifting each existing backup one number up. The tests build the files in a TempFolder and read
 * them back with its helpers.
 */
#include "params/FileBackup.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace vk::test;

// Dots in folders never count, "format.tar.vkf" ends at its first dot, and a name without a dot
// gets ".old" appended.
TEST(FileBackup, BaseNameTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/john.doe/Documents/Velmarko/format.vkf",
         "/home/john.doe/Documents/Velmarko/format.old"},
        {"/a.b/c.d/format.tar.vkf", "/a.b/c.d/format.old"},
        {"/a.b/noext", "/a.b/noext.old"},
        {"format.vkf", "format.old"},
        {"velmarko.ini", "velmarko.old"},
#ifdef _WIN32 // either separator ends a folder there, and a drive's colon
        {"C:\\john.doe\\format.vkf", "C:\\john.doe\\format.old"},
        {"C:/john.doe/format.vkf", "C:/john.doe/format.old"},
        {"\\\\server\\share.x/a.b\\format.vkf", "\\\\server\\share.x/a.b\\format.old"},
        {"C:format.vkf", "C:format.old"},
#endif
    };
    for (const auto& [file, base] : cases)
        EXPECT_EQ(vk::backupBaseName(file), base) << file;
}

TEST(FileBackup, RotationWithAllBackupsPresent) {
    TempFolder tmp;
    const std::string base = tmp.dir() + "format.old";
    writeFile(tmp.dir() + "format.vkf", "file");
    writeFile(base, "B");
    // Every numbered slot from 1 to 9 is taken before the rotation.
    for (int n = 1; n <= 9; ++n)
        writeFile(base + std::to_string(n), "B" + std::to_string(n));

    vk::CREATE_BACKUP(tmp.dir() + "format.vkf");

    EXPECT_FALSE(exists(tmp.dir() + "format.vkf"));
    EXPECT_EQ(readFile(base), "file");
    EXPECT_EQ(readFile(base + "1"), "B");
    for (int n = 2; n <= 9; ++n)
        EXPECT_EQ(readFile(base + std::to_string(n)), "B" + std::to_string(n - 1));
    // "B9" is gone: the oldest backup is dropped rather than moved to a tenth slot.
    EXPECT_FALSE(exists(base + "10"));
}

TEST(FileBackup, GapsAndMissingFileAreSkipped) {
    TempFolder tmp;
    const std::string base = tmp.dir() + "format.old";
    writeFile(base, "B");
    writeFile(base + "3", "B3");

    vk::CREATE_BACKUP(tmp.dir() + "format.vkf");

    // With no file to back up, the ".old" name is left empty after the shift. The gap at 2 is
    // kept, so "B3" moves only to 4.
    EXPECT_FALSE(exists(base));
    EXPECT_EQ(readFile(base + "1"), "B");
    EXPECT_FALSE(exists(base + "3"));
    EXPECT_EQ(readFile(base + "4"), "B3");
}

// A name outside the ANSI code page is rotated under its own name (UTF-16 at the system on
// Windows).
TEST(FileBackup, NameWithCharactersOfEveryScript) {
    TempFolder tmp;
    const std::string file = tmp.dir() + "Motor-\xC3\xA4\xE2\x82\xAC.vkf"; // "Motor-ä€.vkf"
    const std::string base = tmp.dir() + "Motor-\xC3\xA4\xE2\x82\xAC.old";
    writeFile(file, "file");
    writeFile(base, "B");

    vk::CREATE_BACKUP(file);

    EXPECT_FALSE(exists(file));
    EXPECT_EQ(readFile(base), "file");
    EXPECT_EQ(readFile(base + "1"), "B");
}

} // namespace
