/*
 * Exercises ParamStore, built from ConfigPaths and an optional list of declared parameters.
 * LOAD_PARAM reads the ini file, creating it when missing. SAVE_PARAM writes the declared values
 * grouped by section and keeps the previous file as a backup. GET_SECTIONS lists the section
 * names. Failures surface as IoError carrying the file's path and the system's error text.
 */
#include "params/ParamStore.h"

#include "base/IoError.h"
#ifdef _WIN32
#include "base/Win32Text.h"
#endif
#include "base/TextFile.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

namespace {

using namespace vk::test;

class ParamStoreTest : public ::testing::Test {
protected:
    TempFolder m_tmp;
    // CONFIGPATH is the folder, ending in a separator as TempFolder::dir() does, and CONFIGFILE is
    // the bare name inside it.
    vk::ConfigPaths paths(const std::string& file = "velmarko.ini") const {
        vk::ConfigPaths p;
        p.CONFIGPATH = m_tmp.dir();
        p.CONFIGFILE = file;
        return p;
    }
};

// Creating the missing ini also deletes a backup left from before, though nothing was backed up
// now.
TEST_F(ParamStoreTest, MissingIniIsCreatedEmptyAndStaleBackupDeleted) {
    writeFile(m_tmp.dir() + "velmarko.old", "stale");
    vk::ParamStore store(paths());
    store.LOAD_PARAM();
    EXPECT_TRUE(exists(m_tmp.dir() + "velmarko.ini"));
    EXPECT_EQ(readFile(m_tmp.dir() + "velmarko.ini"), "");
    EXPECT_FALSE(exists(m_tmp.dir() + "velmarko.old"));
    EXPECT_EQ(store.PARAM_LEN(), 0);
    EXPECT_FALSE(store.PARAMLISTMODIFIED());
}

TEST_F(ParamStoreTest, ExistingIniIsReadWithoutEffect) {
    // Lines without "=", an empty key and an unclosed section header are all read without error.
    const std::string text = "[General]\r\nname = x\r\ngarbage\n\n=\n[";
    writeFile(m_tmp.dir() + "velmarko.ini", text);
    vk::ParamStore store(paths());
    store.LOAD_PARAM();
    EXPECT_EQ(readFile(m_tmp.dir() + "velmarko.ini"), text);
    EXPECT_FALSE(exists(m_tmp.dir() + "velmarko.old"));
    EXPECT_EQ(store.PARAM_LEN(), 0);
}

TEST_F(ParamStoreTest, DeclaredParametersTakeTheirValuesFromAnySection) {
    const std::string longValue(200, 'v');
    // The keys sit under [Other] though declared in Net, so loading ignores sections. Spaces
    // around key and value are trimmed, and the later "port=7" does not replace 10001.
    writeFile(m_tmp.dir() + "velmarko.ini", "[Other]\n  Port  =  10001  \r\nport=7\n"
                                            "Host=" +
                                                longValue + "\nno equals sign\n");
    vk::param_list_t declared{{"Port", "1", "", "Net", vk::INT_T, false, ""},
                              {"Host", "", "", "Net", vk::STR_T, false, ""},
                              {"Unset", "u", "", "Net", vk::STR_T, false, ""}};
    vk::ParamStore store(paths(), declared);
    store.LOAD_PARAM();
    EXPECT_EQ(store.PARAM_LIST()[0].VALUE, "10001");
    EXPECT_TRUE(store.PARAM_LIST()[0].MODIFIED);
    // A value longer than kMaxValueLength is cut to that length rather than refused.
    EXPECT_EQ(store.PARAM_LIST()[1].VALUE, longValue.substr(0, vk::ParamStore::kMaxValueLength));
    EXPECT_EQ(store.PARAM_LIST()[2].VALUE, "u");
    // A parameter absent from the file keeps its declared value and stays unmodified.
    EXPECT_FALSE(store.PARAM_LIST()[2].MODIFIED);
}

TEST_F(ParamStoreTest, SaveWritesSectionsInOrderOfFirstAppearanceAndKeepsBackup) {
    writeFile(m_tmp.dir() + "site.conf.ini", "previous");
    vk::param_list_t declared{{"a", "1", "", "S1", vk::STR_T, false, ""},
                              {"b", "2", "", "S2", vk::STR_T, false, ""},
                              {"hidden", "3", "", "", vk::STR_T, false, ""},
                              {"c", "4", "", "S1", vk::STR_T, false, ""}};
    vk::ParamStore store(paths("site.conf.ini"), declared);
    store.SAVE_PARAM();
    // S1 comes first and gathers "c" after "a". "hidden", with an empty section, is not written at
    // all.
    EXPECT_EQ(readFile(m_tmp.dir() + "site.conf.ini"), "[S1]\na = 1\nc = 4\n[S2]\nb = 2\n");
    // The backup name ends at the first "." of the file name.
    EXPECT_EQ(readFile(m_tmp.dir() + "site.old"), "previous");
}

TEST_F(ParamStoreTest, GetSectionsKeepsAtMostElevenDistinctNames) {
    vk::param_list_t declared;
    for (int i = 0; i < 14; ++i)
        declared.push_back({"p", "", "", "S" + std::to_string(i % 13), vk::STR_T, false, ""});
    declared.push_back({"p", "", "", "", vk::STR_T, false, ""});
    vk::ParamStore store(paths(), declared);
    vk::section_list_t sections;
    sections.fill("junk");
    store.GET_SECTIONS(sections);
    // Slots 0 through MAX_SECTIONS hold the names in order of first appearance.
    for (int i = 0; i <= vk::MAX_SECTIONS; ++i)
        EXPECT_EQ(sections[i], "S" + std::to_string(i));
}

TEST_F(ParamStoreTest, IniThatCannotBeCreatedRaisesIoError) {
    vk::ConfigPaths p = paths();
    p.CONFIGPATH = m_tmp.dir() + "missing/";
    vk::ParamStore store(p);
    try {
        store.LOAD_PARAM();
        FAIL() << "no IoError";
    } catch (const vk::IoError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(p.CONFIGPATH + "velmarko.ini"), std::string::npos) << what;
#ifdef _WIN32
        EXPECT_NE(what.find(vk::win32ErrorText(3)), std::string::npos) << what; // path not found
#else
        EXPECT_NE(what.find("No such file or directory"), std::string::npos) << what;
#endif
    }
}

TEST_F(ParamStoreTest, ReadErrorRaisesIoError) {
    std::filesystem::create_directory(m_tmp.dir() + "velmarko.ini");
    vk::ParamStore store(paths());
    EXPECT_THROW(store.LOAD_PARAM(), vk::IoError);
}

TEST_F(ParamStoreTest, IniThatIsNoRegularFileOrTooLargeIsRefusedUnreadAndLeftAlone) {
    const std::string ini = m_tmp.dir() + "velmarko.ini";
#ifndef _WIN32 // no FIFOs in a folder on Windows
    // A FIFO with no writer would block the read for ever.
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    // The FIFO is refused instead of blocking, and it is still a FIFO afterwards.
    EXPECT_THROW(vk::ParamStore(paths()).LOAD_PARAM(), vk::IoError);
    EXPECT_TRUE(std::filesystem::is_fifo(ini));
    std::filesystem::remove(ini);
#endif

    writeFile(ini, "");
    // One byte over kMaxTextFileSize is enough to refuse the file, which keeps its size and gets
    // no backup.
    std::filesystem::resize_file(ini, vk::kMaxTextFileSize + 1);
    EXPECT_THROW(vk::ParamStore(paths()).LOAD_PARAM(), vk::IoError);
    EXPECT_EQ(std::filesystem::file_size(ini), vk::kMaxTextFileSize + 1);
    EXPECT_FALSE(exists(m_tmp.dir() + "velmarko.old"));
}

TEST_F(ParamStoreTest, ByteOrderMarkDoesNotHideTheFirstLine) {
    // The UTF-8 byte order mark must be stripped, or the first key would not match "Port".
    writeFile(m_tmp.dir() + "velmarko.ini", "\xEF\xBB\xBFPort = 5\r\n");
    vk::ParamStore store(paths(), {{"Port", "1", "", "Net", vk::INT_T, false, ""}});
    store.LOAD_PARAM();
    EXPECT_EQ(store.PARAM_LIST()[0].VALUE, "5");
}

TEST_F(ParamStoreTest, FailedSaveLeavesThePreviousFileWholeUnderTheIniName) {
#ifdef _WIN32
    GTEST_SKIP() << "a full disk is made with a limit of the file size (setrlimit), POSIX only";
#else
    writeFile(m_tmp.dir() + "velmarko.ini", "previous\n");
    vk::ParamStore store(paths(),
                         {{"Big", std::string(20000, 'v'), "", "S", vk::STR_T, false, ""}});
    {
        // Under a 4096-byte file size limit the 20000-byte value cannot be written. The limit ends
        // with the block, before the file is read back.
        vk::test::FileSizeLimit limit(4096);
        EXPECT_THROW(store.SAVE_PARAM(), vk::IoError);
    }
    // Neither an ini file cut short nor none at all: the next start reads the previous file.
    EXPECT_EQ(readFile(m_tmp.dir() + "velmarko.ini"), "previous\n");
    // Nor does the failed save leave a "velmarko.old" behind.
    EXPECT_FALSE(exists(m_tmp.dir() + "velmarko.old"));
#endif
}

} // namespace
