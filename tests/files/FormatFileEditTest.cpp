// The files side of the format editor: names, the conversion of line ends and the save with its
// ".old" backup.
#include "files/FormatFileEdit.h"
#include "base/IoError.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using vk::test::exists;
using vk::test::readFile;
using vk::test::writeFile;

TEST(FormatFileEdit, Names) {
    const std::pair<const char*, const char*> typed[] = {
        {"bench", "bench.vkf"},
        {"bench.vkf", "bench.vkf"},
        {"a.vkf.txt", "a.vkf.txt"},
        {"pump.VKF", "pump.VKF.vkf"},
        {"", ".vkf"},
    };
    for (const auto& [text, name] : typed)
        EXPECT_EQ(vk::formatFileNameFor(text), name) << text;
    const std::pair<const char*, const char*> backups[] = {
        {"/doc/format.vkf", "/doc/format.old"},
        {"/doc/a.vkf.txt", "/doc/a.vkf.old"},
        {"x.vkf", "x.old"},
        {"abc", ".old"},
    };
    for (const auto& [name, backup] : backups)
        EXPECT_EQ(vk::formatBackupName(name), backup) << name;
}

TEST(FormatFileEdit, LineEnds) {
    struct Case {
        const char* file;
        const char* editor;
        const char* saved;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb", "a\r\nb\r\n"},
        {"a\nb", "a\nb", "a\r\nb\r\n"},
        {"a\rb\n\nc\r\n", "a\nb\n\nc", "a\r\nb\r\n\r\nc\r\n"},
        {"", "", ""},
        {"\r\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(vk::editorTextOfFile(c.file), c.editor);
        EXPECT_EQ(vk::fileTextOfEditor(c.editor), c.saved);
    }
    // An empty last line of the editor's text is a line of the file: saved and opened again, the
    // text is the one that was saved.
    const std::pair<const char*, const char*> trailing[] = {
        {"a\n", "a\r\n\r\n"},
        {"a\n\n", "a\r\n\r\n\r\n"},
        {"\n", "\r\n\r\n"},
    };
    for (const auto& [editor, saved] : trailing) {
        SCOPED_TRACE(editor);
        EXPECT_EQ(vk::fileTextOfEditor(editor), saved);
        EXPECT_EQ(vk::editorTextOfFile(saved), editor);
    }
}

TEST(FormatFileEdit, SaveKeepsThePreviousVersionAsOld) {
    const vk::test::TempFolder dir;
    const std::string file = dir.file("format.vkf");
    writeFile(file, "first");
    writeFile(dir.file("format.old"), "older");
    vk::saveFormatFile(file, "second\r\n");
    EXPECT_EQ(readFile(file), "second\r\n");
    EXPECT_EQ(readFile(dir.file("format.old")), "first");
    vk::saveFormatFile(file, "third\r\n");
    EXPECT_EQ(readFile(file), "third\r\n");
    EXPECT_EQ(readFile(dir.file("format.old")), "second\r\n");

    // A new file has no previous version: nothing becomes its backup.
    vk::saveFormatFile(dir.file("bench.vkf"), "new\r\n");
    EXPECT_EQ(readFile(dir.file("bench.vkf")), "new\r\n");
    EXPECT_FALSE(exists(dir.file("bench.old")));
}

TEST(FormatFileEdit, SaveThroughASymbolicLinkKeepsTheLinkedFileAsBackup) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows and are not made there";
#endif
    const vk::test::TempFolder dir;
    writeFile(dir.file("shared.vkf"), "shared");
    std::filesystem::create_symlink(dir.file("shared.vkf"), dir.file("format.vkf"));
    vk::saveFormatFile(dir.file("format.vkf"), "mine\r\n");
    EXPECT_EQ(readFile(dir.file("format.vkf")), "mine\r\n");
    EXPECT_EQ(readFile(dir.file("format.old")), "shared");
    EXPECT_EQ(readFile(dir.file("shared.vkf")), "shared");
}

// A full disk stops the write half-way: the file and its backup stay as they were (the backup
// still holds the version before the previous one), also when the user tries again, and also
// for a name that is its own backup name; no temporary name is left behind.
TEST(FormatFileEdit, FailedWriteLosesNothing) {
#ifndef _WIN32 // a full disk is made with a limit of the file size (setrlimit)
    for (const char* name : {"format.vkf", "odd.vkf.old"}) {
        SCOPED_TRACE(name);
        const vk::test::TempFolder dir;
        const std::string file = dir.file(name);
        const std::string backup = vk::formatBackupName(file);
        writeFile(file, "good");
        if (backup != file)
            writeFile(backup, "older");
        const std::string big(4096, 'x');
        for (int attempt = 0; attempt < 2; ++attempt) {
            const vk::test::FileSizeLimit limit(1024);
            EXPECT_THROW(vk::saveFormatFile(file, big), vk::IoError);
        }
        EXPECT_EQ(readFile(file), "good");
        if (backup != file) {
            EXPECT_EQ(readFile(backup), "older");
        }
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.dir()))
            ++files;
        EXPECT_EQ(files, backup != file ? 2 : 1);
    }
    // A symbolic link that could not be saved through stays the link it was.
    {
        const vk::test::TempFolder dir;
        writeFile(dir.file("shared.vkf"), "shared");
        writeFile(dir.file("format.old"), "older");
        std::filesystem::create_symlink(dir.file("shared.vkf"), dir.file("format.vkf"));
        {
            const vk::test::FileSizeLimit limit(1024);
            EXPECT_THROW(vk::saveFormatFile(dir.file("format.vkf"), std::string(4096, 'x')),
                         vk::IoError);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("format.vkf")));
        EXPECT_EQ(readFile(dir.file("format.vkf")), "shared");
        EXPECT_EQ(readFile(dir.file("format.old")), "older");
    }
#endif
    // A folder that does not exist: nothing is made.
    const vk::test::TempFolder dir;
    EXPECT_THROW(vk::saveFormatFile(dir.file("none/format.vkf"), "x"), vk::IoError);
    EXPECT_FALSE(exists(dir.file("none")));
}

// A format file that may not be replaced (read-only, or a FIFO under its name) is refused
// before anything is moved: the file and its backup stay as they were.
TEST(FormatFileEdit, RefusedSaveLeavesTheFileAndItsBackup) {
#ifdef _WIN32
    for (const bool fifo : {false}) { // no FIFOs in a folder there
#else
    for (const bool fifo : {false, true}) {
#endif
        SCOPED_TRACE(fifo ? "FIFO" : "read-only");
        const vk::test::TempFolder dir;
        const std::string file = dir.file("format.vkf");
        writeFile(dir.file("format.old"), "older");
        if (fifo) {
#ifndef _WIN32
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
#endif
        } else {
            writeFile(file, "good");
            // On Windows the file's read-only attribute.
            std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        }
        EXPECT_THROW(vk::saveFormatFile(file, "new\r\n"), vk::IoError);
        // (A FIFO moved to the backup's name would block a read of it.)
        ASSERT_TRUE(std::filesystem::is_regular_file(dir.file("format.old")));
        EXPECT_EQ(readFile(dir.file("format.old")), "older");
        if (fifo)
            EXPECT_EQ(std::filesystem::symlink_status(file).type(),
                      std::filesystem::file_type::fifo);
        else
            EXPECT_EQ(readFile(file), "good");
    }
}

// A name outside the ANSI code page: the previous version becomes the ".old" backup of that
// name (a hard link, or a copy where there are none) and the new text replaces the file.
TEST(FormatFileEdit, SaveUnderANameWithCharactersOfEveryScriptKeepsItsBackup) {
    const vk::test::TempFolder dir;
    const std::string file = dir.file("Motor-\xC3\xA4\xE2\x82\xAC.vkf"); // "Motor-ä€.vkf"
    vk::saveFormatFile(file, "[A]\r\n");
    EXPECT_FALSE(exists(dir.file("Motor-\xC3\xA4\xE2\x82\xAC.old")));
    vk::saveFormatFile(file, "[B]\r\n");
    EXPECT_EQ(readFile(file), "[B]\r\n");
    EXPECT_EQ(readFile(dir.file("Motor-\xC3\xA4\xE2\x82\xAC.old")), "[A]\r\n");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.dir()))
        ++files;
    EXPECT_EQ(files, 2);
}

} // namespace
