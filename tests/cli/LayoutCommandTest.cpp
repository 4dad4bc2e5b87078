/*
 * Runs "velmarko layout" in-process on format files written to a temporary folder and compares its
 * per-block byte table with the expected text exactly. A file with overlaps and an item that does
 * not fit its block ends with status 1, and nothing is printed on standard error. A clean file
 * ends with 0. A missing file, no arguments or an extra operand end with 2, and --help ends with
 * 0.
 */
#include "cli/LayoutCommand.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Exit status and the full text of both streams of one run.
struct LayoutRun {
    int status;
    std::string out, err;
};

// Each call gets fresh string streams, so a result holds only the output of its own run; no
// process is started.
LayoutRun layout(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = vk::runLayoutCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// Block 5: a 2-byte item, bits of one byte, a list byte, two groups of one selector sharing a
// byte (alternatives, not an overlap), an item too wide for the message, an unused byte, and
// two overlaps inside group Motor. Block 6 is clean.
const char* const kFormat = "[Motor]\n"                      // 1
                            ">5\n"                           // 2
                            "Speed:val2:1:0:1000:50\n"       // 3
                            "Brake:check:3:0:1\n"            // 4
                            "Reverse:check:3:3:0\n"          // 5
                            "Mode:select:4:Slow;Fast:Slow\n" // 6
                            "Limit:val1:2\n"                 // 7
                            "Also brake:check:3:0\n"         // 8
                            "{5:SEL:4:FAST\n"                // 9
                            "[Fast]\n"                       // 10
                            "Boost:val1:5\n"                 // 11
                            "}\n"                            // 12
                            "{5:SEL:4:SLOW\n"                // 13
                            "[Slow]\n"                       // 14
                            "Creep:val1:5\n"                 // 15
                            "Wide:val4:5\n"                  // 16
                            ">6\n"                           // 17
                            "Gain$:val1:1\n";                // 18

TEST(LayoutCommand, TablePerBlockWithUnusedBytesAndOverlaps) {
    vk::test::TempFolder folder;
    const std::string file = folder.file("layout.vkf");
    vk::test::writeFile(file, kFormat);
    const LayoutRun r = layout({"--format", file});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "block $05 (5)\n"
                     "  byte  bit  item        type    line  group\n"
                     "  1     -    Speed       val2    3     Motor\n"
                     "  2     -    Speed       val2    3     Motor\n"
                     "  2     -    Limit       val1    7     Motor\n"
                     "  3     0    Brake       check   4     Motor\n"
                     "  3     3    Reverse     check   5     Motor\n"
                     "  3     0    Also brake  check   8     Motor\n"
                     "  3          (unused bits 1-2, 4-7)\n"
                     "  4     -    Mode        select  6     Motor\n"
                     "  5     -    Boost       val1    11    Fast\n"
                     "  5     -    Creep       val1    15    Slow\n"
                     "  6     -    (unused)\n"
                     "  never exchanged: \"Wide\" (val4 at byte 5, line 16): outside bytes 1 to 6\n"
                     "  OVERLAP: \"Speed\" (line 3) and \"Limit\" (line 7) both claim byte 2\n"
                     "  OVERLAP: \"Brake\" (line 4) and \"Also brake\" (line 8) both claim bit 0 "
                     "of byte 3\n"
                     "\n"
                     "block $06 (6)\n"
                     "  byte  bit  item  type  line  group\n"
                     "  1     -    Gain  val1  18    Slow\n"
                     "  2     -    (unused)\n"
                     "  3     -    (unused)\n"
                     "  4     -    (unused)\n"
                     "  5     -    (unused)\n"
                     "  6     -    (unused)\n");
}

// Bits 7 and 0 of byte 3 are used, so the unused range is 1-6. B (bit 7) is still listed before C
// (bit 0) because B comes first in the file.
TEST(LayoutCommand, CleanFileUsageAndFileErrors) {
    vk::test::TempFolder folder;
    const std::string file = folder.file("clean.vkf");
    vk::test::writeFile(file, "[G]\n>7\nA:val2:1\nB:check:3:7\nC:check:3:0\n");
    // The "--format=FILE" spelling is accepted as well as "--format FILE".
    const LayoutRun clean = layout({"--format=" + file});
    EXPECT_EQ(clean.status, 0);
    EXPECT_NE(clean.out.find("  3     7    B     check  4     G\n"
                             "  3     0    C     check  5     G\n"
                             "  3          (unused bits 1-6)\n"),
              std::string::npos)
        << clean.out;

    const LayoutRun missing = layout({"--format", folder.file("none.vkf")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.vkf"), std::string::npos);
    // With no arguments --format is missing; with "extra" there is an operand too many; both are
    // usage errors.
    EXPECT_EQ(layout({}).status, 2);
    EXPECT_EQ(layout({"--format", file, "extra"}).status, 2);
    EXPECT_EQ(layout({"--help"}).status, 0);
}

} // namespace
