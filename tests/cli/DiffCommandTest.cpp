// "velmarko diff" on real snapshot files in a temporary folder.
#include "cli/DiffCommand.h"
#include "files/Snapshot.h"
#include "format/FormatParser.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using vk::test::readFile;
using vk::test::TempFolder;
using vk::test::writeFile;

// Exit status and the full text of both streams from one in-process run of the command.
struct DiffRun {
    int status;
    std::string out, err;
};

// Fresh string streams on each call keep every result to the output of its own run; no process is
// started.
DiffRun diff(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = vk::runDiffCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// Two generations of one board's format: the newer one moved "Flag" to another bit and added
// "Limit" in block 6.
const char* const kOldFormat = "[Motor]\n>5\nMax speed:val2:1:0:2000:1200\nFlag:check:3:2:1\n";
const char* const kNewFormat =
    "[Motor]\n>5\nMax speed:val2:1:0:2000:1200\nFlag:check:3:4:1\n>6\nLimit:val1:1:0:99:50\n";

// A snapshot file saved from a form of `format` with its defaults and `speed`.
std::string savedFrom(const TempFolder& folder, const std::string& name, const char* format,
                      const std::string& speed) {
    // Loads the parsed format, shows the form, then sets field 0 (the format's first item, Max
    // speed) before saving. Every other field keeps its default.
    vk::FormState form;
    form.load(vk::parseFormat(format, {}));
    form.ShowForm();
    form.setText(0, speed);
    const std::string path = folder.file(name);
    vk::saveSnapshotFile(form, path);
    return path;
}

// The old file was saved with the old format, yet both files are read through the new one. Status
// 1 means differences were found, 0 means the files are equal; usage errors give 2.
TEST(DiffCommand, ComparesFilesOfDifferentFormatsThroughOne) {
    const TempFolder folder;
    const std::string format = folder.file("new.vkf");
    writeFile(format, kNewFormat);
    const std::string oldFile = savedFrom(folder, "old.fmc", kOldFormat, "1100");
    const std::string newFile = savedFrom(folder, "new.fmc", kNewFormat, "1200");

    // A is the first file and B the second. A setting that one file has no value for shows as
    // "(not shown)" on that side.
    DiffRun r = diff({"--format", format, oldFile, newFile});
    EXPECT_EQ(r.status, 1) << r.err;
    // The old file's "Flag" line names bit 2, which the new form does not have.
    EXPECT_EQ(r.out, "$05, 1, 0,\"Max speed\": A 1100, B 1200\n"
                     "$05, 3, 4,\"Flag\": A (not shown), B -1\n"
                     "$06, 1, 0,\"Limit\": A (not shown), B 50\n");

    // With the files swapped, a and b swap too, and the side without a value becomes null. The
    // --json switch may come before or after --format.
    r = diff({"--json", "--format", format, newFile, oldFile});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "{\"equal\": false, \"differences\": [\n"
                     "  {\"block\": 5, \"pos\": 1, \"bit\": 0, \"label\": \"Max speed\", "
                     "\"a\": \"1200\", \"b\": \"1100\"},\n"
                     "  {\"block\": 5, \"pos\": 3, \"bit\": 4, \"label\": \"Flag\", "
                     "\"a\": \"-1\", \"b\": null},\n"
                     "  {\"block\": 6, \"pos\": 1, \"bit\": 0, \"label\": \"Limit\", "
                     "\"a\": \"50\", \"b\": null}\n]}\n");

    // A file against itself prints nothing in text mode, but --json still prints an object with
    // "equal": true and an empty list.
    r = diff({"--format", format, newFile, newFile});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    r = diff({"--format", format, "--json", newFile, newFile});
    EXPECT_EQ(r.out, "{\"equal\": true, \"differences\": []}\n");
}

// Each failure must give status 2, leave standard output empty, and put text containing the case's
// message on standard error.
TEST(DiffCommand, UsageAndFileErrorsExitTwo) {
    const TempFolder folder;
    const std::string format = folder.file("f.vkf");
    writeFile(format, kNewFormat);
    const std::string good = savedFrom(folder, "good.fmc", kNewFormat, "1");
    const std::string bad = folder.file("bad.fmc");
    writeFile(bad, "$05, 1, 0,\"Max speed\",7\r\n$05, x, 0,\"Flag\",1\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Messages are matched as substrings; for missing files only the file name is checked.
    const std::vector<Case> cases = {
        {{good, good}, "--format FILE is missing"},
        {{"--format", format, good}, "two snapshot files are needed, not 1"},
        {{"--format", format, good, good, good}, "two snapshot files are needed, not 3"},
        {{"--format", format, "--color", good, good}, "unknown argument \"--color\""},
        {{"--format", folder.file("none.vkf"), good, good}, "none.vkf"},
        {{"--format", format, good, folder.file("none.fmc")}, "none.fmc"},
        {{"--format", format, bad, good}, bad + ": Line 2: "},
    };
    for (const Case& c : cases) {
        const DiffRun r = diff(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A file whose line names another setting than the one at its place was saved with another
// format file: diff refuses it, naming each such line, unless told to go by place.
TEST(DiffCommand, RefusesLinesWhoseLabelNamesAnotherSetting) {
    // Ramp is a val1 at byte 3, Brake a check box at byte 4 bit 2, Mode a list at byte 5, and View
    // a group choice at position x, which the snapshot writes as position -1.
    const TempFolder folder;
    const std::string format = folder.file("f.vkf");
    writeFile(format, "[Drive]\n>1\nRamp:val1:3:0:50:9\nBrake:check:4:2:0\n"
                      "Mode:select:5:Slow;Fast:Slow\nView:selgroup:x:Basic;Expert:Basic\n");
    const std::string same = folder.file("same.fmc");
    writeFile(same, "$01, 3, 0,\"Ramp\",9\r\n$01, 4, 2,\"Brake\",0\r\n$01, 5, 0,\"Mode\",Slow\r\n"
                    "$01,-1, 0,\"View\",Basic\r\n");
    struct Case {
        const char* name;
        std::string line;    // replaces the line of the same place
        std::string refusal; // empty: compared
    };
    // Labels match regardless of letter case and surrounding blanks, so "  RAMP " is accepted. The
    // refusal names a bit only for a check box and a position only for the group choice.
    const std::vector<Case> cases = {
        {"same labels", "", ""},
        {"letter case and blanks", "$01, 3, 0,\"  RAMP \",9", ""},
        {"another label", "$01, 3, 0,\"Limit\",9",
         "line 1: \"Limit\" in the file, \"Ramp\" at block $01 byte 3\n"},
        {"check box bit", "$01, 4, 2,\"Reverse\",0",
         "line 2: \"Reverse\" in the file, \"Brake\" at block $01 byte 4 bit 2\n"},
        {"list", "$01, 5, 0,\"Sensor\",Slow",
         "line 3: \"Sensor\" in the file, \"Mode\" at block $01 byte 5\n"},
        {"group choice", "$01,-1, 0,\"Level\",Basic",
         "line 4: \"Level\" in the file, \"View\" at block $01 position -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = readFile(same);
        if (!c.line.empty()) {
            // The first 10 characters of the new line, such as "$01, 3, 0,", find the line with
            // the same place. The text is replaced only up to the "\r", so the CRLF ending stays.
            const std::size_t at = text.find(c.line.substr(0, 10));
            text.replace(at, text.find('\r', at) - at, c.line);
        }
        // Every case rewrites the same b.fmc.
        const std::string file = folder.file("b.fmc");
        writeFile(file, text);
        DiffRun r = diff({"--format", format, same, file});
        if (c.refusal.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The first line of standard error is the refusal for the changed line, after the program
        // name and file path. A later line says nothing was compared.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
                  "velmarko diff: " + file + ": " + c.refusal);
        EXPECT_NE(r.err.find("velmarko diff: nothing was compared: "), std::string::npos);
        // Either side is checked.
        EXPECT_EQ(diff({"--format", format, file, same}).status, 2);
        // With --ignore-labels the lines are matched by place only; the values are equal, so the
        // status is 0 and nothing is printed on standard error.
        r = diff({"--format", format, "--ignore-labels", same, file});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

} // namespace
