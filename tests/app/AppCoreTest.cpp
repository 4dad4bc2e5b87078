/*
 * Unit tests for app helpers: launch option parsing, display detection, version strings, listing
 * format files, the window's activation and fit rules, the recording dialogs, and the text of a
 * cycle's outcome. Most tests are tables: a vector of cases goes through one function, with
 * SCOPED_TRACE labelling each case so that a failure names it. Only the format file test touches
 * the disk, in a temporary folder that it makes and removes itself.
 */
#include "app/CycleOutcome.h"
#include "app/FormatFileList.h"
#include "app/LaunchOptions.h"
#include "app/RecordingUserDialogs.h"
#include "app/VersionInfo.h"
#include "app/WindowActivation.h"
#include "app/WindowFit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>

namespace vk {
namespace {

using Args = std::vector<std::string>;

// argv is the input and args the expected rest handed on to the tool. screenshot is the expected
// path, error whether a message is expected, and version and help the expected flags.
struct LaunchCase {
    Args argv;
    Args args;
    std::string screenshot;
    bool error = false;
    bool version = false;
    bool help = false;
};

// The program's own switches leave args while the others keep their order. {"p", "-e",
// "--screenshot", "a.png", "-fx.vkf"} gives args {"p", "-e", "-fx.vkf"} and screenshot "a.png". A
// missing or empty value still removes the switch and yields an error.
TEST(LaunchOptions, SeparatesTheProgramsOwnOptionsFromTheToolsSwitches) {
    const std::vector<LaunchCase> cases = {
        {{"p", "-e", "--screenshot", "a.png", "-fx.vkf"}, {"p", "-e", "-fx.vkf"}, "a.png"},
        {{"p", "--screenshot=b.png", "-dX"}, {"p", "-dX"}, "b.png"},
        {{"p", "-e", "-f", "/f", "-F"}, {"p", "-e", "-f", "/f", "-F"}, ""},
        {{"p", "--screenshots", "x"}, {"p", "--screenshots", "x"}, ""},
        {{"p", "--screenshot"}, {"p"}, "", true},
        {{"p", "--screenshot="}, {"p"}, "", true},
        {{"p", "-e", "--version"}, {"p", "-e"}, "", false, true, false},
        {{"p", "--help", "-dX"}, {"p", "-dX"}, "", false, false, true},
        // Only the whole word: "--versions" is no switch of the program's own.
        {{"p", "--versions", "--helpme"}, {"p", "--versions", "--helpme"}, ""},
        // The program's name is never a switch.
        {{"--version"}, {"--version"}, ""},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const LaunchOptions options = parseLaunchOptions(c.argv);
        EXPECT_EQ(options.args, c.args);
        EXPECT_EQ(options.screenshotPath, c.screenshot);
        // error is a message; only whether it is empty is checked.
        EXPECT_EQ(!options.error.empty(), c.error);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.help, c.help);
    }
}

// The values pass through as given, "sqlite:" prefix included. A switch with no value yields an
// engaged empty text, not nullopt: {"p", "--station"} gives snapshot "" with an error.
TEST(LaunchOptions, StationTakesTheSnapshotAndOptionallyTheRecord) {
    struct Case {
        Args argv;
        Args args;
        std::optional<std::string> snapshot;
        std::optional<std::string> record;
        bool error = false;
    };
    const std::vector<Case> cases = {
        {{"p", "-dX", "--station", "s.fmc", "--record", "r.jsonl"},
         {"p", "-dX"},
         "s.fmc",
         "r.jsonl"},
        {{"p", "--station=s.fmc", "--record=sqlite:r.db", "-e"},
         {"p", "-e"},
         "s.fmc",
         "sqlite:r.db"},
        {{"p", "--station", "s.fmc"}, {"p"}, "s.fmc", std::nullopt},
        // A record without a station would record nothing.
        {{"p", "--record", "r.jsonl"}, {"p"}, std::nullopt, "r.jsonl", true},
        {{"p", "--station"}, {"p"}, "", std::nullopt, true},
        {{"p", "--station=", "--record", "r"}, {"p"}, "", "r", true},
        {{"p", "--station", "s.fmc", "--record"}, {"p"}, "s.fmc", "", true},
        // Only the whole word.
        {{"p", "--stations", "--recorder"},
         {"p", "--stations", "--recorder"},
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const LaunchOptions options = parseLaunchOptions(c.argv);
        EXPECT_EQ(options.args, c.args);
        EXPECT_EQ(options.stationSnapshot, c.snapshot);
        EXPECT_EQ(options.stationRecord, c.record);
        // The message is printed when the expectation fails.
        EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    }
}

// A display counts when DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set to a non-empty value,
// or when -platform or --platform is given. An empty DISPLAY counts as none.
TEST(LaunchOptions, ADisplayComesFromTheEnvironmentOrAPlatformOption) {
    struct Case {
        std::map<std::string, std::string> env;
        Args argv;
        bool available;
    };
    const std::vector<Case> cases = {
        {{}, {"p"}, false},
        {{{"DISPLAY", ":0"}}, {"p"}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {"p"}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {"p"}, true},
        {{}, {"p", "-platform", "offscreen"}, true},
        {{}, {"p", "--platform", "offscreen"}, true},
        {{{"DISPLAY", ""}}, {"p", "-e"}, false},
    };
    for (const Case& c : cases) {
        // Unset names read as an empty text, so unset and set-but-empty look the same to
        // displayAvailable.
        const EnvironmentLookup env = [&c](const std::string& name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        EXPECT_EQ(displayAvailable(env, c.argv), c.available);
    }
    const std::string message = noDisplayMessage();
    for (const char* hint : {"--screenshot", "QT_QPA_PLATFORM=offscreen", "xvfb-run"})
        EXPECT_NE(message.find(hint), std::string::npos) << hint;
}

TEST(VersionInfo, FileVersionIsTheBuildsFourPartVersion) {
    // The project version, which the package carries, with a build part of 0.
    EXPECT_EQ(GET_INFO("FileVersion"), VK_PROJECT_VERSION ".0");
    // Any key gives the same text as FileVersion.
    EXPECT_EQ(GET_INFO("anything"), GET_INFO("FileVersion"));
    EXPECT_EQ(versionLabelText("1.2.3.4"), "Version 1.2.3.4 by Quillamor");
}

TEST(FormatFileList, ListsTheFormatFilesOfTheFolderSortedByName) {
    namespace fs = std::filesystem;
    std::random_device random;
    // A random suffix keeps runs that happen at the same time from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("vk-app-" + std::to_string(random()));
    fs::create_directories(dir / "folder.vkf");
    for (const char* name : {"b.vkf", "A.VKF", ".hidden.vkf", "notes.txt", "x.vkf.bak", "vkf"})
        std::ofstream(dir / name) << "@\n";
    // folder.vkf is a directory and is left out; A.VKF shows the extension matched without regard
    // to case; x.vkf.bak and vkf do not end in the extension. The order is by bytes, so '.' sorts
    // before 'A' and 'A' before 'b'.
    EXPECT_EQ(formatFileNames(dir.string() + "/"), (Args{".hidden.vkf", "A.VKF", "b.vkf"}));
    // A folder that does not exist gives an empty list instead of throwing.
    EXPECT_TRUE(formatFileNames((dir / "missing/").string()).empty());
    fs::remove_all(dir);
}

// The window lays itself out when first shown and when the focus returns from another window of
// the tool or another program, never on the return from its own boxes and file dialogs.
TEST(WindowActivation, CountsTheFirstShowAndReturnsFromOtherWindows) {
    using Away = WindowActivation::Away;
    // Each step: 's' shown, 'a' activated (the result counts), 'd' deactivated to `away`,
    // 'p' the focus passed on to `away`.
    struct Step {
        // counts defaults to false, so every show or activation not marked true must not count;
        // for 'd' and 'p' it is not checked.
        char event;
        Away away = Away::No;
        bool counts = false;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Where the focus ended decides: in "from the editor on to a box" the pass to OwnDialog
    // overrides ToolWindow, so the return does not count. A 'p' with no 'd' before it changes
    // nothing.
    const std::vector<Case> cases = {
        {"first show, then its activation", {{'s', Away::No, true}, {'a'}, {'s'}}},
        {"activation before any show", {{'a', Away::No, true}, {'s'}, {'a'}}},
        {"back from a box", {{'s', Away::No, true}, {'d', Away::OwnDialog}, {'a'}}},
        {"back from the editor",
         {{'s', Away::No, true}, {'d', Away::ToolWindow}, {'a', Away::No, true}, {'a'}}},
        {"back from another program",
         {{'s', Away::No, true}, {'d', Away::OtherProgram}, {'a', Away::No, true}}},
        {"from a box on to another program",
         {{'s', Away::No, true},
          {'d', Away::OwnDialog},
          {'p', Away::OtherProgram},
          {'a', Away::No, true}}},
        {"from the editor on to a box",
         {{'s', Away::No, true}, {'d', Away::ToolWindow}, {'p', Away::OwnDialog}, {'a'}}},
        {"focus passing while not away", {{'s', Away::No, true}, {'p', Away::ToolWindow}, {'a'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object per case keeps one case's state from reaching the next.
        WindowActivation activation;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(i);
            if (step.event == 's')
                EXPECT_EQ(activation.shown(), step.counts);
            else if (step.event == 'a')
                EXPECT_EQ(activation.activated(), step.counts);
            else if (step.event == 'd')
                activation.deactivated(step.away);
            else
                activation.focusPassedTo(step.away);
        }
    }
}

// A window that fits keeps its size; a direction that does not fit takes the room, and the other
// direction gains the scroll bar's width as far as the room goes.
TEST(WindowFit, AWindowLargerThanItsRoomTakesTheRoomAndRoomForAScrollBar) {
    struct Case {
        const char* what;
        WindowSize wanted;
        WindowSize fitted;
    };
    const WindowSize room{800, 600};
    const int bar = 15;
    // With room 800x600 and bar 15, "too tall" 400x1000 becomes 600 high and 400 + 15 = 415 wide.
    // In "too tall, the bar makes it too wide", 790 + 15 = 805 is capped at 800.
    const std::vector<Case> cases = {
        {"fits", {400, 300}, {400, 300}},
        {"fits exactly", {800, 600}, {800, 600}},
        {"too tall", {400, 1000}, {415, 600}},
        {"too wide", {1000, 300}, {800, 315}},
        {"too wide and tall", {1000, 1000}, {800, 600}},
        {"too tall, the bar makes it too wide", {790, 1000}, {800, 600}},
        {"too wide, the bar makes it too tall", {1000, 590}, {800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitWindow(c.wanted, room, bar), c.fitted);
    }
}

// A window that takes a new size keeps its place, unless its frame would then leave the
// available area: it moves just so far that it does not.
TEST(WindowFit, AResizedWindowKeepsItsPlaceAsFarAsTheScreenAllows) {
    struct Case {
        const char* what;
        WindowPoint was;
        WindowSize frame;
        WindowPoint kept;
    };
    // The fields are x, y, width and height: the bottom is 30 + 770 = 800, as "reaching the bottom
    // right corner exactly" shows with 400 + 400. Past the bottom, 600 + 400 exceeds 800, so y
    // becomes 800 - 400 = 400. A frame 900 high cannot fit, so its top is kept at 30.
    const ScreenArea available{0, 30, 1280, 770}; // a panel of 30 pixels at the top
    const std::vector<Case> cases = {
        {"inside", {200, 150}, {500, 400}, {200, 150}},
        {"reaching the bottom right corner exactly", {780, 400}, {500, 400}, {780, 400}},
        {"past the bottom", {200, 600}, {500, 400}, {200, 400}},
        {"past the right edge", {1000, 150}, {500, 400}, {780, 150}},
        {"past both", {1000, 600}, {500, 400}, {780, 400}},
        {"above the area", {200, 0}, {500, 400}, {200, 30}},
        {"left of the screen", {-20, 150}, {500, 400}, {0, 150}},
        {"taller than the area: its top edge shows", {200, 150}, {500, 900}, {200, 30}},
        {"wider than the area: its left edge shows", {200, 150}, {1400, 400}, {0, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keptPlace(c.was, c.frame, available), c.kept);
    }
}

// The file answer is used by the open dialog. The save dialog finds the queue empty and gets "",
// as if cancelled. Both requests are recorded in order, and the error box is recorded with its
// text and the kind "Error".
TEST(RecordingUserDialogs, RecordsBoxesAndAnswersFileDialogsFromItsQueue) {
    RecordingUserDialogs dialogs;
    dialogs.showError("broken");
    dialogs.queueFileAnswer("/tmp/a.fmc");
    EXPECT_EQ(dialogs.getOpenFileName("Open", "/tmp/", "Snapshots (*.fmc)"), "/tmp/a.fmc");
    EXPECT_EQ(dialogs.getSaveFileName("Save", "/tmp/", "Snapshots (*.fmc)"), ""); // cancelled
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], (RecordingUserDialogs::Message{"broken", "Error"}));
    ASSERT_EQ(dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(dialogs.fileRequests()[1].kind, RecordingUserDialogs::FileRequest::Kind::Save);
}

// The count agrees with its noun: one block is "1 block".
TEST(CycleOutcome, CountsBlocksInTheNumberTheyAgreeWith) {
    struct Case {
        ExchangeResult::Kind kind;
        std::vector<int32_t> sent;
        std::vector<int32_t> answered;
        std::vector<int32_t> givenUp;
        std::string text;
    };
    // A fully answered read prints just the count, a partial read prints "answered of sent", and a
    // write always prints "of" with "confirmed". The noun follows the sent count, and a given-up
    // block 2 is written $02. The 0.5 seconds shows as "0.50 s".
    const Case cases[] = {
        {ExchangeResult::Kind::Read, {1}, {1}, {}, "Read 1 block in 0.50 s"},
        {ExchangeResult::Kind::Read, {1, 2}, {1, 2}, {}, "Read 2 blocks in 0.50 s"},
        {ExchangeResult::Kind::Read, {1}, {}, {1}, "Read 0 of 1 block in 0.50 s; $01 not received"},
        {ExchangeResult::Kind::Read,
         {1, 2},
         {1},
         {2},
         "Read 1 of 2 blocks in 0.50 s; $02 not received"},
        {ExchangeResult::Kind::Write, {1}, {1}, {}, "Write: 1 of 1 block confirmed in 0.50 s"},
        {ExchangeResult::Kind::Write,
         {1, 2},
         {1, 2},
         {},
         "Write: 2 of 2 blocks confirmed in 0.50 s"},
    };
    for (const Case& c : cases) {
        ExchangeResult result;
        result.kind = c.kind;
        result.sent = c.sent;
        result.answered = c.answered;
        result.givenUp = c.givenUp;
        EXPECT_EQ(cycleOutcomeText(result, 0.5), c.text);
    }
}

} // namespace
} // namespace vk
