#pragma once
// The operator's view of the production-line station, opened from the main window (View >
// Production station…) or by "velmarkoset --station SNAPSHOT": the main window's format file,
// a snapshot, the record, "Read back (verify)", Start and Stop. Start runs the station's checks
// first (StationPlan: what a write would refuse stops it before any board) and shows their
// problems; then every board plugged in is configured as "velmarko station" configures it, each
// on a tile of its own with its progress and a large PASS or FAIL, with the counts and the
// station's lines below. The station opens the USB boards through its own HID platform: the
// main window, which this view blocks while it is open, drives no board meanwhile.
#include "app/UserDialogs.h"
#include "params/LogFile.h"
#include "station/Station.h"
#include "station/StationPlan.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vk {

class StationBoardTile;

// What the main window gives the view.
struct StationViewSetup {
    std::string formatFile;      // full path: the format file the main window shows
    std::string documentsFolder; // the log file's folder
    // The station's own HID platform.
    std::function<HidPlatform()> hidPlatform;
    std::string snapshot; // preset, "" for none
    std::string record;   // preset, "" for none: a path, "sqlite:PATH" or "postgresql://..."
};

class StationWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Production station";
    static constexpr const char* kCloseTitle = "Boards in progress";
    static constexpr const char* kStopAndClose = "Stop and close";
    static constexpr const char* kCancel = "Cancel";

    StationWindow(UserDialogs& dialogs, StationViewSetup setup, QWidget* parent = nullptr);
    ~StationWindow() override;

    // Start: the checks, then the station on this event loop. False when it did not start; the
    // view says why and no board was touched.
    bool startStation();
    // Stop: no new board; the boards in progress finish.
    void stopStation();
    // From Start until the station has ended.
    bool running() const;

    // The tiles in the order the boards came.
    std::vector<StationBoardTile*> tiles() const;
    QListWidget* logList() const { return m_log; }
    // The checks' problems, or why the station could not start; empty when there is none.
    QString problemText() const;
    QString countsText() const;

signals:
    // The station ended, with its exit status (as "velmarko station" would end).
    void stationFinished(int status);

protected:
    // While boards are in progress, asks first; "Stop and close" stops the station and closes
    // the view once the boards in progress have finished.
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseSnapshot();
    // Shows `lines` as the problems that kept the station from starting.
    void refuse(const std::vector<std::string>& lines);
    void addLine(const QString& line, bool problem = false);
    void clearTiles();
    StationBoardTile* addTile(const StationBoardIdentity& identity);
    void showCounts();
    void onFinished(int status);
    void updateControls();

    class Messages : public MessageSink {
    public:
        explicit Messages(StationWindow& view) : m_view(view) {}
        void showMessage(const std::string& text, const std::string& title) override;

    private:
        StationWindow& m_view;
    };

    UserDialogs& m_dialogs;
    StationViewSetup m_viewSetup;
    Messages m_messages{*this};
    LogFile m_logFile;
    std::optional<std::string> m_logError; // the first line that could not be logged

    QLabel* m_formatLabel = nullptr;
    QLineEdit* m_snapshotEdit = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QLineEdit* m_recordEdit = nullptr;
    QCheckBox* m_verifyBox = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_inUse = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_counts = nullptr;
    QLabel* m_problems = nullptr;
    QWidget* m_tileArea = nullptr;
    QGridLayout* m_tileGrid = nullptr;
    QListWidget* m_log = nullptr;

    // The boxes of the boards' sessions, each line into the log list.
    std::unique_ptr<std::ostream> m_boardBoxes;
    // Of the run last started; the station goes first, then what it borrows.
    std::unique_ptr<StationPlan> m_plan;
    std::unique_ptr<StationRecord> m_record;
    StationSetup m_setup;
    std::unique_ptr<Station> m_station;
    std::vector<StationBoardTile*> m_tiles;
    std::map<int64_t, StationBoardTile*> m_tileOf;
    bool m_closeWhenDone = false;
};

} // namespace vk
