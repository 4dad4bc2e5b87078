// Migrating a snapshot from one format file to another: the pairing by label, the values as
// they mean, and every decision a user reads.
#include "files/SnapshotMigration.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One migration: the old and new format texts, a snapshot written for the old one, whether new
// defaults apply, and the expected report, migrated text and carried flag.
struct Case {
    const char* name;
    const char* older;
    const char* newer;
    const char* snapshot;
    // Passed as MigrationOptions. When true, an old value equal to the old default takes the new
    // default: "Ramp" 5 (old default 5) becomes 9, while "Limit" 30 stays.
    bool newDefaults;
    std::vector<std::string> report; // describeDecision of each decision
    const char* migrated;            // the new snapshot
    // In this table it is true just where the report is empty or holds only "moved" lines. Any
    // default, drop, hidden group or unplaced line makes it false.
    bool everythingCarried;
};

// One one-byte field "Limit" at block $01 byte 3, range 0 to 50, default 20; kLimitAt30 is a
// snapshot of it holding 30. kGainTwice has two settings labelled "Gain", in groups A and B, at
// bytes 1 and 2.
const char* const kLimit = "[Drive]\n>1\nLimit:val1:3:0:50:20\n";
const char* const kLimitAt30 = "$01, 3, 0,\"Limit\",30\r\n";
const char* const kGainTwice = "[A]\n>1\nGain:val1:1:0:50:1\n[B]\n>1\nGain:val1:2:0:50:1\n";

// The migrated text follows the new format's order and spelling: the renamed case writes " LIMIT",
// keeping its leading blank, and reports nothing, since neither the group caption nor letter case
// breaks the pairing. A narrowed range or a smaller field falls back to the new default 20. When a
// group the new file hides holds a value, no line is written for it. Among equal labels, the group
// caption picks the pair: A's 10 goes to A's new byte 2. Failing that, the mode a group shows
// under decides.
const Case kCases[] = {
    {"moved",
     kLimit,
     "[Drive]\n>2\nLimit:val1:1:0:50:20\n",
     kLimitAt30,
     false,
     {"moved \"Limit\" $01 3 \u2192 $02 1"},
     "$02, 1, 0,\"Limit\",30\r\n",
     true},
    {"renamed group, label in other letter case",
     kLimit,
     "[Motor]\n>1\n LIMIT:val1:3:0:50:20\n",
     kLimitAt30,
     false,
     {},
     "$01, 3, 0,\" LIMIT\",30\r\n",
     true},
    {"dropped and added",
     "[Drive]\n>1\nLimit:val1:3:0:50:20\nOld gain:val1:4:0:50:1\n",
     "[Drive]\n>1\nLimit:val1:3:0:50:20\nRamp:val1:4:0:50:9\n",
     "$01, 3, 0,\"Limit\",30\r\n$01, 4, 0,\"Old gain\",7\r\n",
     false,
     {"new \"Ramp\" = 9 (default)", "dropped \"Old gain\" (was 7)"},
     "$01, 3, 0,\"Limit\",30\r\n$01, 4, 0,\"Ramp\",9\r\n",
     false},
    {"narrowed range",
     kLimit,
     "[Drive]\n>1\nLimit:val1:3:0:40:20\n",
     "$01, 3, 0,\"Limit\",50\r\n",
     false,
     {"out of range \"Limit\" 50 \u2192 20 (default; new range 0 to 40)"},
     "$01, 3, 0,\"Limit\",20\r\n",
     false},
    {"smaller size",
     "[Drive]\n>1\nLimit:val2:3:0:1000:20\n",
     "[Drive]\n>1\nLimit:val1:3:0:1000:20\n",
     "$01, 3, 0,\"Limit\",300\r\n",
     false,
     {"does not fit \"Limit\" 300 \u2192 20 (default; the new field has 1 byte)"},
     "$01, 3, 0,\"Limit\",20\r\n",
     false},
    // "$FF" is the byte pattern: 255 in the "$" field, -1 in the decimal one. In two bytes it
    // would be 255: the decimal setting takes -1, the other keeps its text.
    {"larger size keeps what a byte pattern means",
     "[Drive]\n>1\nMask$:val1:3:0:255:0\nOffset:val1:4:-128:127:0\n",
     "[Drive]\n>1\nMask:val2:3:0:1000:0\nOffset:val2:5:-1000:1000:0\n",
     "$01, 3, 0,\"Mask\",$FF\r\n$01, 4, 0,\"Offset\",$FF\r\n",
     false,
     {"moved \"Offset\" $01 4 \u2192 $01 5"},
     "$01, 3, 0,\"Mask\",$FF\r\n$01, 5, 0,\"Offset\",-1\r\n",
     true},
    {"list entries reordered, one gone",
     "[Drive]\n>1\nMode:select:5:Slow;Fast:Slow\nSensor:select:6:Hall;Encoder:Hall\n",
     "[Drive]\n>1\nMode:select:5:Turbo;Fast;Slow:Slow\nSensor:select:6:Hall;Resolver:Hall\n",
     "$01, 5, 0,\"Mode\",Fast\r\n$01, 6, 0,\"Sensor\",Encoder\r\n",
     false,
     {"no such entry \"Sensor\" Encoder \u2192 Hall (default; the new entries are Hall, "
      "Resolver)"},
     "$01, 5, 0,\"Mode\",Fast\r\n$01, 6, 0,\"Sensor\",Hall\r\n",
     false},
    {"label used twice, told apart by group",
     kGainTwice,
     "[B]\n>2\nGain:val1:1:0:50:1\n[A]\n>2\nGain:val1:2:0:50:1\n",
     "$01, 1, 0,\"Gain\",10\r\n$01, 2, 0,\"Gain\",20\r\n",
     false,
     {"moved \"Gain\" $01 2 \u2192 $02 1", "moved \"Gain\" $01 1 \u2192 $02 2"},
     "$02, 1, 0,\"Gain\",20\r\n$02, 2, 0,\"Gain\",10\r\n",
     true},
    {"label used twice, groups renamed",
     kGainTwice,
     "[C]\n>2\nGain:val1:1:0:50:1\n[D]\n>2\nGain:val1:2:0:50:1\n",
     "$01, 1, 0,\"Gain\",10\r\n$01, 2, 0,\"Gain\",20\r\n",
     false,
     {"ambiguous \"Gain\" = 1 (default; the label stands for several settings, which their "
      "groups do not tell apart)",
      "ambiguous \"Gain\" = 1 (default; the label stands for several settings, which their "
      "groups do not tell apart)",
      "dropped \"Gain\" (was 10)", "dropped \"Gain\" (was 20)"},
     "$02, 1, 0,\"Gain\",1\r\n$02, 2, 0,\"Gain\",1\r\n",
     false},
    // Both modes have a group "Loop" with a "Kp": the mode each group shows under tells them
    // apart.
    {"label used twice in groups of one caption, told apart by selector",
     "[Drive]\n>1\nMode:select:1:A;B:A\n{1:SEL:1:A\n[Loop]\n>2\nKp:val1:1:0:50:1\n}\n"
     "{1:SEL:1:B\n[Loop]\n>3\nKp:val1:1:0:50:1\n}\n",
     "[Drive]\n>1\nMode:select:1:A;B:A\n{1:SEL:1:B\n[Loop]\n>5\nKp:val1:1:0:50:1\n}\n"
     "{1:SEL:1:A\n[Loop]\n>4\nKp:val1:1:0:50:1\n}\n",
     "$01, 1, 0,\"Mode\",B\r\n$03, 1, 0,\"Kp\",20\r\n",
     false,
     {"moved \"Kp\" $03 1 \u2192 $05 1"},
     "$01, 1, 0,\"Mode\",B\r\n$05, 1, 0,\"Kp\",20\r\n",
     true},
    {"old defaults kept",
     "[Drive]\n>1\nRamp:val1:3:0:50:5\nLimit:val1:4:0:50:20\n",
     "[Drive]\n>1\nRamp:val1:3:0:50:9\nLimit:val1:4:0:50:25\n",
     "$01, 3, 0,\"Ramp\",5\r\n$01, 4, 0,\"Limit\",30\r\n",
     false,
     {},
     "$01, 3, 0,\"Ramp\",5\r\n$01, 4, 0,\"Limit\",30\r\n",
     true},
    {"--new-defaults",
     "[Drive]\n>1\nRamp:val1:3:0:50:5\nLimit:val1:4:0:50:20\n",
     "[Drive]\n>1\nRamp:val1:3:0:50:9\nLimit:val1:4:0:50:25\n",
     "$01, 3, 0,\"Ramp\",5\r\n$01, 4, 0,\"Limit\",30\r\n",
     true,
     {"new default \"Ramp\" 5 \u2192 9 (the old default)"},
     "$01, 3, 0,\"Ramp\",9\r\n$01, 4, 0,\"Limit\",30\r\n",
     false},
    {"check box by its state, group choice by its entry",
     "[Drive]\n>1\nBrake:check:4:2:0\nView:selgroup:x:Basic;Expert:Basic\n",
     "[Drive]\n>3\nView:selgroup:x:Expert;Basic:Basic\nBrake:check:1:5:0\n",
     "$01, 4, 2,\"Brake\",-1\r\n$01,-1, 0,\"View\",Expert\r\n",
     false,
     {"moved \"View\" $01 -1 \u2192 $03 -1", "moved \"Brake\" $01 4 bit 2 \u2192 $03 1 bit 5"},
     "$03,-1, 0,\"View\",Expert\r\n$03, 1, 5,\"Brake\",-1\r\n",
     true},
    {"other kind",
     "[Drive]\n>1\nBrake:check:4:2:0\n",
     "[Drive]\n>1\nBrake:val1:4:0:1:0\n",
     "$01, 4, 2,\"Brake\",-1\r\n",
     false,
     {"other kind \"Brake\" -1 \u2192 0 (default; a check box before, a number field now)"},
     "$01, 4, 0,\"Brake\",0\r\n",
     false},
    // The new file shows "Extra" only in mode A: the old value of "Kp" has no place in the new
    // snapshot.
    {"group hidden in the new file",
     "[Drive]\n>1\nMode:select:1:A;B:A\n[Extra]\nKp:val1:2:0:50:1\n",
     "[Drive]\n>1\nMode:select:1:A;B:A\n{1:SEL:1:A\n[Extra]\nKp:val1:2:0:50:1\n}\n",
     "$01, 1, 0,\"Mode\",B\r\n$01, 2, 0,\"Kp\",7\r\n",
     false,
     {"not shown \"Kp\" (was 7): its group is not shown in the new snapshot"},
     "$01, 1, 0,\"Mode\",B\r\n",
     false},
    // The old file showed "Extra" only in mode A, the new one always.
    {"group hidden in the old file",
     "[Drive]\n>1\nMode:select:1:A;B:A\n{1:SEL:1:A\n[Extra]\nKp:val1:2:0:50:1\n}\n",
     "[Drive]\n>1\nMode:select:1:A;B:A\n[Extra]\nKp:val1:2:0:50:1\n",
     "$01, 1, 0,\"Mode\",B\r\n",
     false,
     {"not in the old snapshot \"Kp\" = 1 (default)"},
     "$01, 1, 0,\"Mode\",B\r\n$01, 2, 0,\"Kp\",1\r\n",
     false},
    {"line of no setting",
     kLimit,
     kLimit,
     "$01, 3, 0,\"Limit\",30\r\n$07, 1, 0,\"Spare\",4\r\n",
     false,
     {"not placed: line 2 \"Spare\" names no setting of the old format file"},
     kLimitAt30,
     false},
};

// Each case parses both format texts, migrates the snapshot, and checks the described decisions in
// order, the new text and the carried flag. In the table, decisions about the new file's settings
// come in its order, ahead of those about old values that found no place.
TEST(SnapshotMigration, CarriesValuesByLabelAndListsEveryOtherDecision) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const vk::MigrationResult result =
            vk::migrateSnapshot(vk::parseFormat(c.older, {}), vk::parseFormat(c.newer, {}),
                                c.snapshot, vk::MigrationOptions{c.newDefaults});
        // On a refusal, the first reason is printed.
        ASSERT_TRUE(result.ok()) << result.refusal.front();
        std::vector<std::string> report;
        for (const vk::MigrationDecision& d : result.decisions)
            report.push_back(vk::describeDecision(d));
        EXPECT_EQ(report, c.report);
        EXPECT_EQ(result.snapshot, c.migrated);
        EXPECT_EQ(result.everythingCarried(), c.everythingCarried);
    }
}

// An old snapshot that does not belong to the old format file as it stands is not migrated:
// its values would be taken for other settings'.
TEST(SnapshotMigration, RefusesASnapshotOfAnotherFormatFile) {
    // Both formats have a setting at block $01 byte 3, but with different labels. Each snapshot
    // below is checked against the old format before any migration.
    const vk::FormModel older = vk::parseFormat("[Drive]\n>1\nRamp:val1:3:0:50:9\n", {});
    const vk::FormModel newer = vk::parseFormat("[Drive]\n>1\nLimit:val1:3:0:50:20\n", {});
    struct Refusal {
        const char* snapshot;
        const char* reason;
    };
    // Four reasons to refuse: a label that names another setting than the one at its place, two
    // lines for one setting, an unreadable line, and a text with no line for any setting.
    const Refusal refusals[] = {
        {"$01, 3, 0,\"Limit\",30\r\n",
         "line 1: \"Limit\" in the file, \"Ramp\" at block $01 byte 3"},
        {"$01, 3, 0,\"Ramp\",3\r\n$01, 3, 0,\"Ramp\",4\r\n",
         "lines 1 and 2 both give \"Ramp\" (block $01, byte 3) a value: 3, then 4; line 2's "
         "stands"},
        {"$01, x, 0,\"Ramp\",3\r\n", "Line 1: \"x\" is an invalid integer"},
        {"", "no line names a setting of the old format file"},
    };
    for (const Refusal& r : refusals) {
        // Called without options, so the default MigrationOptions apply.
        const vk::MigrationResult result = vk::migrateSnapshot(older, newer, r.snapshot);
        ASSERT_FALSE(result.ok()) << r.snapshot;
        // Each refusal carries exactly one reason.
        EXPECT_EQ(result.refusal, std::vector<std::string>{r.reason});
        // A refused migration writes no snapshot at all.
        EXPECT_EQ(result.snapshot, "");
    }
}

} // namespace
