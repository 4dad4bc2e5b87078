// The production station view on simulated USB boards (VELMARKO_HID_SIM, a boards' file in a
// temporary folder) with real widgets on the offscreen platform: opened from the View menu and
// by the launch options, the checks that keep it from starting, a tile per board, the record,
// and closing while boards are in progress.
#include "WindowInTempFolder.h"
#include "app/LaunchOptions.h"
#include "app/StationBoardTile.h"
#include "app/StationWindow.h"
#include "device/ExchangeSession.h"
#include "station/StationRecordOpening.h"
#include "tests/support/SimulatedBoardsFile.h"
#include "tests/support/StationBoards.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vk {
namespace {

using test::linesOf;
using test::readFile;
using test::writeFile;
using namespace test::station;

class StationViewTest : public test::WindowInTempFolder {
protected:
    void SetUp() override {
        prepareFolder(formatText(100, 10, 5).c_str());
        writeFile(m_root + "board.vkf", formatText(300, 42, 7));
        writeFile(m_root + "good.fmc", kSnapshot);
    }
    void TearDown() override {
        m_window.reset();
        WindowInTempFolder::TearDown();
    }

    std::string boardsFile() const { return m_root + "boards.json"; }
    void plug(const std::vector<std::string>& boards) { test::plugBoards(boardsFile(), boards); }

    // The window's start-up with the boards' file; `args` as the command line gives them.
    StartupEnvironment withBoards(StartupEnvironment startup) const {
        startup.hidPlatform =
            hidPlatformSelectedBy(test::environmentWithBoards(m_root + "home", boardsFile()));
        return startup;
    }
    void startWindow() { start(withBoards(startupEnvironment())); }

    // View > Production station…
    StationWindow* openFromMenu() {
        control<QAction>("StationAction")->trigger();
        return m_window->stationView();
    }
    template <typename Widget>
    static Widget* part(StationWindow* view, const char* name) {
        auto* widget = view->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void click(StationWindow* view, const char* name) {
        QTest::mouseClick(part<QPushButton>(view, name), Qt::LeftButton);
    }
    // Waits until `count` tiles show how their board ended.
    static bool waitForVerdicts(StationWindow* view, std::size_t count) {
        return waitFor([&] {
            std::size_t ended = 0;
            for (const StationBoardTile* tile : view->tiles())
                ended += tile->resultText() == StationBoardTile::kPassText ||
                         tile->resultText() == StationBoardTile::kFailText;
            return ended == count;
        });
    }
    static void stopAndWait(StationWindow* view) {
        click(view, "stop");
        ASSERT_TRUE(waitFor([&] { return !view->running(); }));
    }
};

TEST_F(StationViewTest, StartConfiguresEveryBoardPluggedInAndEachTileShowsPass) {
    plug({board("a", "1001"), board("b", "1002")});
    startWindow();
    StationWindow* view = openFromMenu();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // The main window's format file, shown; the snapshot chosen in a file dialog.
    EXPECT_EQ(part<QLabel>(view, "formatFile")->text().toStdString(), doc() + "format.vkf");
    m_dialogs.queueFileAnswer(m_root + "good.fmc");
    click(view, "chooseSnapshot");
    EXPECT_EQ(part<QLineEdit>(view, "snapshot")->text().toStdString(), m_root + "good.fmc");
    part<QCheckBox>(view, "verify")->setChecked(true);

    click(view, "start");
    ASSERT_TRUE(view->running()) << view->problemText().toStdString();
    EXPECT_FALSE(part<QPushButton>(view, "start")->isEnabled());
    EXPECT_FALSE(part<QLineEdit>(view, "snapshot")->isEnabled());
    ASSERT_TRUE(waitForVerdicts(view, 2));
    for (const StationBoardTile* tile : view->tiles()) {
        EXPECT_EQ(tile->resultText(), StationBoardTile::kPassText)
            << tile->reasonText().toStdString();
        EXPECT_EQ(tile->progressBar()->value(), 3);
        EXPECT_EQ(tile->progressBar()->maximum(), 3);
    }
    EXPECT_EQ(view->countsText(), "Passed: 2     Failed: 0");
    EXPECT_TRUE(part<QLabel>(view, "inUse")->text().contains("good.fmc"));
    EXPECT_TRUE(view->problemText().isEmpty());
    // The station's own lines, as velmarko station prints them.
    QStringList lines;
    for (int i = 0; i < view->logList()->count(); ++i)
        lines << view->logList()->item(i)->text();
    EXPECT_TRUE(lines.filter(QStringLiteral("PASS Controller (serial 1001) 3 blocks")).size() == 1)
        << lines.join('\n').toStdString();
    // Stop ends the station; the tiles stay for the operator to read.
    stopAndWait(view);
    EXPECT_EQ(view->tiles().size(), 2u);
    EXPECT_TRUE(part<QPushButton>(view, "start")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(view, "stop")->isEnabled());
}

TEST_F(StationViewTest, BoardWhoseWriteFailsShowsFailWithItsReasonAndTheOthersPass) {
    // The board unplugs itself on taking its second request.
    plug({board("a", "1001"), board("gone", "1002", "\"removed_after\": 2")});
    startWindow();
    StationWindow* view = m_window->openStation(m_root + "good.fmc", "");
    ASSERT_NE(view, nullptr);
    click(view, "start");
    ASSERT_TRUE(waitForVerdicts(view, 2));
    std::size_t passed = 0;
    std::size_t failed = 0;
    for (const StationBoardTile* tile : view->tiles()) {
        const QString serial = tile->findChild<QLabel*>(QStringLiteral("serial"))->text();
        if (serial == "serial 1002") {
            ++failed;
            EXPECT_EQ(tile->resultText(), StationBoardTile::kFailText);
            EXPECT_TRUE(tile->reasonText().startsWith("left during the write"))
                << tile->reasonText().toStdString();
            // What was done and not done; how far it got depends on the answers' timing.
            EXPECT_TRUE(tile->reasonText().contains("blocks never sent") ||
                        tile->reasonText().contains("without confirmation"))
                << tile->reasonText().toStdString();
        } else {
            ++passed;
            EXPECT_EQ(tile->resultText(), StationBoardTile::kPassText);
        }
    }
    EXPECT_EQ(passed, 1u);
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(view->countsText(), "Passed: 1     Failed: 1");
    stopAndWait(view);
}

TEST_F(StationViewTest, WhatAWriteWouldRefuseStopsTheStationBeforeAnyBoard) {
    plug({board("a", "1001")});
    writeFile(m_root + "short.fmc", "$01, 1, 0,\"Speed\",500\r\n"); // no Limit, Boost
    writeFile(m_root + "wide.fmc", "$01, 1, 0,\"Speed\",5000\r\n$02, 1, 0,\"Limit\",60\r\n"
                                   "$03, 1, 0,\"Boost\",20\r\n"); // out of range
    writeFile(m_root + "labels.fmc", "$01, 1, 0,\"Ramp\",500\r\n$02, 1, 0,\"Limit\",60\r\n"
                                     "$03, 1, 0,\"Boost\",20\r\n");
    struct Case {
        std::string snapshot;
        std::string record;
        std::string said;
    };
    const std::vector<Case> cases{
        {"short.fmc", "", "velmarko write would refuse"},
        {"wide.fmc", "", "lies outside its range"},
        {"labels.fmc", "", "\"Ramp\" in the file"},
        {"missing.fmc", "", "missing.fmc"},
        {"", "", "choose the snapshot"},
        {"good.fmc", "no-such-folder/record.jsonl", "Cannot open record file"},
        {"good.fmc", "good.fmc", "is the snapshot"},
        {"good.fmc", "doc/format.vkf", "is the format file"},
    };
    startWindow();
    StationWindow* view = openFromMenu();
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshot + " " + c.record);
        part<QLineEdit>(view, "snapshot")
            ->setText(QString::fromStdString(c.snapshot.empty() ? "" : m_root + c.snapshot));
        part<QLineEdit>(view, "record")
            ->setText(QString::fromStdString(c.record.empty() ? "" : m_root + c.record));
        click(view, "start");
        EXPECT_FALSE(view->running());
        EXPECT_TRUE(view->problemText().contains(QString::fromStdString(c.said)))
            << view->problemText().toStdString();
        EXPECT_TRUE(view->tiles().empty());
        EXPECT_TRUE(part<QPushButton>(view, "start")->isEnabled());
    }
    // No board was written to: nothing was logged, and the board still holds its own values.
    EXPECT_FALSE(std::filesystem::exists(doc() + "velmarkoset.log"));
    EXPECT_FALSE(std::filesystem::exists(m_root + "no-such-folder"));
}

TEST_F(StationViewTest, LaunchWithStationAndRecordOpensTheViewAndStartRecordsEachBoard) {
    plug({board("a", "1001")});
    const LaunchOptions options =
        parseLaunchOptions({"velmarkoset", "-d" + doc(), "--station", m_root + "good.fmc",
                            "--record", m_root + "record.jsonl", "-i" + m_root + "conf/"});
    ASSERT_EQ(options.error, "");
    StartupEnvironment startup = startupEnvironment();
    startup.args = options.args;
    start(withBoards(startup));
    // As the program does once its window is shown.
    StationWindow* view =
        m_window->openStation(*options.stationSnapshot, options.stationRecord.value_or(""));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isModal()); // the main window drives no board meanwhile
    EXPECT_EQ(part<QLineEdit>(view, "record")->text().toStdString(), m_root + "record.jsonl");
    // Nothing starts before Start.
    EXPECT_FALSE(view->running());
    EXPECT_FALSE(std::filesystem::exists(m_root + "record.jsonl"));

    click(view, "start");
    ASSERT_TRUE(waitForVerdicts(view, 1));
    EXPECT_EQ(view->tiles()[0]->resultText(), StationBoardTile::kPassText);
    EXPECT_TRUE(part<QLabel>(view, "inUse")
                    ->text()
                    .contains(QString::fromStdString(m_root + "record.jsonl")));
    const std::vector<std::string> records = linesOf(readFile(m_root + "record.jsonl"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("\"serial\": \"1001\""), std::string::npos) << records[0];
    EXPECT_NE(records[0].find("\"result\": \"pass\""), std::string::npos) << records[0];
    EXPECT_NE(records[0].find("\"snapshot\": \"good.fmc\""), std::string::npos) << records[0];
    stopAndWait(view);

    // Started again with the same record, the board that passed is skipped, with the reason.
    click(view, "start");
    ASSERT_TRUE(waitFor([&] { return view->tiles().size() == 1; }));
    EXPECT_EQ(view->tiles()[0]->resultText(), StationBoardTile::kSkipText);
    EXPECT_TRUE(view->tiles()[0]->reasonText().startsWith("passed before"))
        << view->tiles()[0]->reasonText().toStdString();
    EXPECT_FALSE(view->tiles()[0]->reasonText().contains("--again"));
    stopAndWait(view);
    EXPECT_EQ(linesOf(readFile(m_root + "record.jsonl")).size(), 1u);
}

TEST_F(StationViewTest, RecordFieldTakesTheDatabaseKindsAsVelmarkoStationDoes) {
    if (!sqliteRecordsBuilt())
        GTEST_SKIP() << "this build has no SQLite records";
    plug({board("a", "1001")});
    startWindow();
    StationWindow* view =
        m_window->openStation(m_root + "good.fmc", "sqlite:" + m_root + "line.db");
    ASSERT_NE(view, nullptr);
    click(view, "start");
    ASSERT_TRUE(waitForVerdicts(view, 1)) << view->problemText().toStdString();
    EXPECT_EQ(view->tiles()[0]->resultText(), StationBoardTile::kPassText);
    stopAndWait(view);
    EXPECT_TRUE(std::filesystem::exists(m_root + "line.db"));
    // The pass is in the database: started again, the board is skipped.
    click(view, "start");
    ASSERT_TRUE(waitFor([&] { return view->tiles().size() == 1; }));
    EXPECT_EQ(view->tiles()[0]->resultText(), StationBoardTile::kSkipText);
    stopAndWait(view);
}

TEST_F(StationViewTest, ClosingWhileABoardIsInProgressAsksAndLetsItFinish) {
    // 30 ms for each answer: the board is still writing when the view is closed.
    plug({board("slow", "1001", "\"answer_delay_ms\": 30")});
    // Asked every 100 ms: the slow board's answers are in time.
    writeFile(doc() + "format.vkf", formatText(100, 10, 5, 100));
    startWindow();
    StationWindow* view = m_window->openStation(m_root + "good.fmc", "");
    ASSERT_NE(view, nullptr);
    std::optional<int> status;
    QObject::connect(view, &StationWindow::stationFinished, [&status](int s) { status = s; });
    click(view, "start");
    ASSERT_TRUE(waitFor(
        [&] { return view->tiles().size() == 1 && view->tiles()[0]->resultText() == "Writing"; }));

    m_dialogs.queueQuestionAnswer(StationWindow::kCancel);
    EXPECT_FALSE(view->close());
    ASSERT_EQ(m_dialogs.questions().size(), 1u);
    EXPECT_EQ(m_dialogs.questions()[0].title, StationWindow::kCloseTitle);
    EXPECT_TRUE(view->running());
    EXPECT_TRUE(view->isVisible());

    // The main window does not close under the station either: the view asks.
    m_dialogs.queueQuestionAnswer(StationWindow::kCancel);
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(m_dialogs.questions().size(), 2u);
    EXPECT_TRUE(view->running());

    m_dialogs.queueQuestionAnswer(StationWindow::kStopAndClose);
    view->close();
    // The board in progress finishes and passes; then the view goes.
    ASSERT_TRUE(waitFor([&] { return m_window->stationView() == nullptr; }));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, kStationAllPassed);
}

TEST_F(StationViewTest, MainWindowConnectedToABoardOpensNoStation) {
    plug({board("a", "1001")});
    startWindow();
    auto* devices = control<QComboBox>("ComboBox1");
    ASSERT_TRUE(waitFor([&] { return devices->count() == 2; }));
    devices->setCurrentIndex(0);
    emit devices->activated(0);
    button("B_connect")->click();
    ASSERT_TRUE(waitFor([&] { return m_window->session().connected(); }));
    EXPECT_EQ(openFromMenu(), nullptr);
    ASSERT_FALSE(m_dialogs.messages().empty());
    EXPECT_EQ(m_dialogs.messages().back().title, StationWindow::kTitle);
    EXPECT_NE(m_dialogs.messages().back().text.find("Disconnect it first"), std::string::npos);
}

} // namespace
} // namespace vk
