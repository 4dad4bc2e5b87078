/*
 * Checks device_sel, which reads a format file and says whether its "!V" and "!D" lines name the
 * given vendor and device. A missing line counts as 0, the last line of each kind wins, a value
 * that is no number throws ConversionError, and a path that cannot be read throws IoError. Each
 * test writes its cases into one file inside a fresh temporary directory that is removed
 * afterwards.
 */
#include "device/DeviceSelection.h"
#include "base/ConversionError.h"
#include "base/IoError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vk {
namespace {

namespace fs = std::filesystem;

class DeviceSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // A random suffix keeps runs that happen at the same time out of each other's directories.
        m_dir = fs::temp_directory_path() / ("vk-device-" + std::to_string(random()));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        fs::remove_all(m_dir, ignored);
    }
    // Each call writes over the same file, so every case in a loop reads only its own text.
    std::string file(const std::string& text) {
        const std::string path = (m_dir / "format.vkf").string();
        // Binary mode writes "\r\n" exactly as given, so the CR LF case really has carriage
        // returns.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    fs::path m_dir;
};

TEST_F(DeviceSelectionTest, VendorAndDeviceLinesNameTheBoard) {
    struct Case {
        const char* text;
        int32_t vendor;
        int32_t device;
        bool named;
    };
    const Case cases[] = {
        {"@Board\n!V$04D8\n!D$0042\n[G]\n", 0x04D8, 0x0042, true},
        {"!V$04D8\r\n!D66\r\n", 0x04D8, 66, true}, // CR LF line ends
        {"!V$04D8\n!D$0042\n", 0x04D8, 0x0043, false},
        {"!V$04D8\n", 0x04D8, 0, true},       // no "!D" line: device 0
        {"[G]\n>1\nX:val1:1\n", 0, 0, true},  // neither: the TCP connection's 0 and 0
        {"!V1\n!V2\n!D3\n!D4\n", 2, 4, true}, // the last line of a kind wins
        {"!V1\n!V2\n!D3\n!D4\n", 1, 3, false},
        {"!v$04D8\n!d5\n", 0, 0, true}, // lower case does not count
        {"!P$0042\n!R5\n", 0, 0, true}, // other "!" lines do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(device_sel(file(c.text), c.vendor, c.device), c.named);
    }
}

TEST_F(DeviceSelectionTest, NumberIsTakenFromAtMostEightyCharacters) {
    // 79 blanks and "1" fit; the 81st character is cut off, so "12" reads as 1.
    EXPECT_TRUE(device_sel(file("!V" + std::string(79, ' ') + "12\n"), 1, 0));
    // The eighty characters are counted after "!V": 78 blanks and "12" make exactly 80, so both
    // digits are read.
    EXPECT_TRUE(device_sel(file("!V" + std::string(78, ' ') + "12\n"), 12, 0));
}

TEST_F(DeviceSelectionTest, LineThatIsNoNumberIsAnError) {
    // These are a letter, nothing at all, text after the number, and an empty "!V" after a valid
    // "!D" line.
    for (const char* text : {"!VC\n", "!D\n", "!V$04D8 ; board\n", "!D$0042\n!V\n"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(device_sel(file(text), 0, 0), ConversionError);
    }
    try {
        device_sel(file("!V\n!DX1\n"), 0, 0);
        FAIL();
    } catch (const ConversionError& error) {
        // The message quotes the empty "!V" value rather than "X1", so the first bad line in the
        // file is the one reported.
        EXPECT_STREQ(error.what(), "\"\" is an invalid integer");
    }
}

TEST_F(DeviceSelectionTest, FileThatCannotBeReadIsAnIoError) {
    EXPECT_THROW(device_sel((m_dir / "missing.vkf").string(), 0, 0), IoError);
    // A directory path fails with the same IoError as a file that does not exist.
    EXPECT_THROW(device_sel(m_dir.string(), 0, 0), IoError); // a folder
}

} // namespace
} // namespace vk
