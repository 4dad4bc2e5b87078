#pragma once
// The main window: its fixed controls (MainWindowControls) wired to the start-up sequence,
// activation and closing, the form list, the device list with connect and disconnect, and the
// read/write cycle. Each handler is wiring to the form state, the form view, the exchange
// session (which drives the board), the params functions and the window's helpers (its layout
// and status line, the connection controls with the connect flow, the running cycle, the
// snapshot file commands, the options in the ini file).
#include "app/ConnectionControls.h"
#include "app/CycleControls.h"
#include "app/DeviceListBox.h"
#include "app/FormatFileListBox.h"
#include "app/MainWindowControls.h"
#include "app/MainWindowLayout.h"
#include "app/RunningCycle.h"
#include "app/StatusLine.h"
#include "app/UnwrittenChanges.h"
#include "app/UserDialogs.h"
#include "app/WindowActivation.h"
#include "app/WindowOptions.h"
#include "device/ConnectionState.h"
#include "device/DeviceList.h"
#include "device/ExchangeSession.h"
#include "exchange/Cycle.h"
#include "format/FormState.h"
#include "format/ItemModel.h"
#include "params/ConfigPaths.h"
#include "params/EnvironmentLookup.h"
#include "params/LogFile.h"
#include "params/WorkingCopy.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;
class QWindow;

namespace vk {

class ChangeTracker;
class DeferredMessages;
class FieldUndoKeys;
class FindPopup;
class FormView;
class SnapshotFileCommands;
class StatusMessage;
class TakeBackActions;
class WirePanel;
class TF_Form_Edit;
class WindowJob;
class StationWindow;

// What start-up reads from outside the window.
struct StartupEnvironment {
    // The command line; args[0] is the program and is not examined.
    std::vector<std::string> args{"velmarkoset"};
    EnvironmentLookup env = processEnvironment();
    // The master copy of the format file, by its bare name: the current folder.
    std::string masterCopy = kDefaultFormatFile;
    // The USB HID platform; none: the one the environment selects (makeHidPlatform).
    std::function<HidPlatform()> hidPlatform = nullptr;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Text of the device list's last entry, the TCP connection (recognised by its position).
    static constexpr const char* kTcpEntry = DeviceList::kTcpEntryText;
    static constexpr const char* kDefaultEndpoint = DeviceListBox::kDefaultEndpoint;

    // Creates the fixed controls and runs FormCreate. An exception that ends the start-up
    // early is shown in the standard error box; the window is created all the same.
    explicit TForm1(UserDialogs& dialogs, StartupEnvironment startup = {},
                    QWidget* parent = nullptr);
    ~TForm1() override;

    FormState& formState() { return *m_state; }
    FormView& formView() { return *m_view; }
    // The values last read or loaded, the changed marks and the undo history.
    const ChangeTracker& changeTracker() const { return *m_tracker; }
    UserDialogs& dialogs() { return m_dialogs; }
    // The status bar's message, whole however the bar cuts it.
    const StatusMessage& statusMessage() const { return *m_message; }
    const ExchangeCycle& exchangeCycle() const { return m_session->cycle(); }
    // The one place that drives the board: connect, read, write, the ticks, the traffic.
    ExchangeSession& session() const { return *m_session; }
    UsbBoards& usbBoards() const { return m_session->usbBoards(); }
    // The folders fixed by start-up (empty until GET_CONF ran).
    const ConfigPaths& paths() const { return m_paths; }
    // The exchange settings of the last parsed format file and the values carried between
    // parses (vendor and product id, header, read offset, selector key).
    const FormatSettings& formatSettings() const { return m_settings; }
    // The log file DOCPATH + "velmarkoset.log".
    const LogFile& log() const { return m_log; }
    // The file name (no folder) start-up chose to parse.
    const std::string& formatFile() const { return m_formatFile; }
    // The area below the menu bar that holds the fixed controls and the group boxes.
    QWidget* clientArea() const { return m_ui.m_client; }
    // The format editor window, created with the main window and reused for every edit.
    TF_Form_Edit& formEditor() const { return *m_formEditor; }
    FindPopup& findPopup() const { return *m_find; }
    WirePanel& wirePanel() const { return *m_wire; }

    // Empties the form list and fills it with the format files of the documents folder;
    // SELECTED (a file name without folder) becomes the chosen entry when present.
    void fill_formlist(const std::string& SELECTED);
    // Parses the format file FILENAME (full path) and rebuilds the form, with every group box
    // hidden until ShowForm; returns the parse's issues for the caller to show once the form
    // is laid out. Throws IoError, with the form unchanged, when the file cannot be read.
    std::vector<ParseIssue> fill_form(const std::string& FILENAME);

public slots:
    // Refreshes the device list, then lays the form out and sizes the window.
    void FormActivate();
    void ShowForm();
    void disp_enable(bool STATE);
    // Shows the format-editing controls, as the switch "-e" does.
    void VersionDblClick();
    // Places the version text and the legend on one line at the bottom of the client area.
    void VersionResize();
    // Parses the chosen entry of the form list and lays the form out; the caption stays.
    void ComboBox2Change();
    // Rebuilds the device list: the USB devices the format file's ids let in, then "Tcp
    // connection". A window connected over TCP stays connected and keeps its entry; a window
    // that is not connected keeps its values; a window whose USB board went away is no longer
    // connected, keeps its values for the next connect and says so in the status line. The
    // selected entry stays selected while its device is present.
    void HidDevices1DeviceChange();
    // The TCP entry shows the endpoint field (the default endpoint when empty); others hide it.
    void ComboBox1Change();
    // Connects to the chosen entry, or disconnects.
    void B_connectClick();
    void B_readClick();
    // The write with its checks and questions (WriteCommand); the status line says how it ended.
    void B_writeClick();
    // The automatic read (USB only).
    void Timer2Timer();
    // The open link could not be made, failed or was closed by the peer (a running cycle has
    // ended at once): the window is no longer connected, the form keeps its values for the next
    // connect to write, and the status line says why.
    void OnDiscon(vk::ConnectionState::Link kind, const QString& reason, bool wasShownConnected);
    // File > Save: the shown values to a snapshot file chosen in a save dialog, after a question
    // that names the fields marked "Not received" or "Out of range".
    void MenuItem2Click();
    // File > Load: a snapshot file's values into the form by block and position, then the
    // layout; nothing is sent to the board. The marks of a comparison go.
    void MenuItem3Click();
    // File > Compare: marks each shown field whose value differs from a snapshot file chosen in
    // an open dialog, with the file's value in its tooltip; no value changes, nothing is sent.
    // A file that cannot be read or compared is reported and changes nothing.
    void CompareClick();
    // File > Migrate: a snapshot saved with an older format file, carried over to the shown
    // format file by label and put into the form as a load is; the decisions in a box.
    void MigrateClick();
    // Options > Fast exchange: the answer-driven cycle on or off, kept in the ini file.
    void FastExchangeToggled(bool on);
    // Opens the chosen or typed format file of the documents folder in the editor; after a
    // save, rebuilds the form from it. The form list is refilled in every case.
    void B_EditClick();
    // Edit > Find…: the find popup over the form.
    void FindClick();
    // Scrolls to a shown item, focuses its control and highlights it briefly.
    void goToItem(int item);
    // View > Wire view: shows or hides the wire panel beside the form; the window widens or
    // narrows by the panel, the form keeps its place and size.
    void WireViewClick(bool checked);
    // View > Production station…: the station view (StationWindow) with no snapshot chosen yet.
    void StationClick();

public:
    // Opens the production station view over this window's format file, with `snapshot` and
    // `record` filled in ("" for none), as "--station SNAPSHOT --record FILE" does; raises it
    // when it is open. The station drives the boards itself: while this window is connected it
    // says so and opens nothing (null). The view blocks this window while it is open.
    StationWindow* openStation(const std::string& snapshot, const std::string& record);
    // The open station view; null when none is open.
    StationWindow* stationView() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // With changes not yet written, asks first (UnwrittenChanges); the close handling runs once,
    // when the window does close.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A read or write runs, or waits for its link to come up.
    bool exchangeBusy() const;
    // Builds the form anew from the format file the editor saved, once values not yet written
    // may go.
    void showEditedFormat(const std::string& path);
    // The controls' signals to the handlers.
    void connectControls();
    FormatFileListBox formList() const { return FormatFileListBox(m_ui.ComboBox2); }
    // Revert and Undo are offered while there is something to take back and no cycle runs
    // (TakeBackActions).
    void updateTakeBackActions();
    int focusedItem() const;
    void FormCreate();
    void FormClose();
    void showFormatEditControls();
    void applyTimer1Interval(int milliseconds);

    void focusWindowChanged(QWindow* window);

    void showCycleStatus(const CycleStatus& status);
    // A read or write ended: the status line says how, and a close that waited for it goes on.
    void cycleFinished(const ExchangeResult& result);
    // Save, Load, Compare, Migrate and a new format file wait for a running read or write, as
    // Revert and Undo do: true while one runs, with the status line saying `refusal` ("Not saved")
    // and why.
    bool refusedWhileCycleRuns(const char* refusal);
    // Save, Load, Compare and Migrate: `command` runs unless a cycle runs (said with `refusal`),
    // and the status line says how it ended.
    void runFileCommand(const char* refusal,
                        const std::function<void(SnapshotFileCommands&)>& command);
    // Save, Load, Compare and Migrate are offered while no cycle runs.
    void updateFileActions();
    // The status line: one message per action, kept until the next action replaces it.
    void showOutcome(const std::string& text);
    // Values not yet written would go by the action titled `title`: true when it goes on now.
    // Otherwise it waits for the write of "Write first" (then `then` runs it) or does not happen.
    bool mayDropValues(const char* title, std::function<void()> then);
    // Write with its checks and questions; false when nothing was sent (the status line says why).
    bool startWrite();
    void selectFormatOfDevice();
    // Parses the chosen entry of the form list and lays the form out (ComboBox2Change without
    // its wait for a running cycle).
    void loadChosenFormat();
    // The wire panel follows the item whose control has the focus.
    void focusChanged(QWidget* now);

    UserDialogs& m_dialogs;
    // The boxes of the form and the cycle: those raised inside a timer tick come after it.
    DeferredMessages* m_tickMessages = nullptr;
    FieldUndoKeys* m_undoKeys = nullptr; // on each field of the form
    StartupEnvironment m_startup;
    ConfigPaths m_paths;
    std::optional<WindowOptions> m_options;
    LogFile m_log{""};
    FormatSettings m_settings;
    std::string m_formatFile = kDefaultFormatFile;
    std::string m_formShown;    // the file name (no folder) the form was last built from
    bool m_timer1Wanted = true; // false once the window closes
    WindowActivation m_activation;

    MainWindowControls m_ui;
    StatusLine m_statusLine{m_ui};
    StatusMessage* m_message = nullptr; // the status bar's message
    CycleControls m_cycleControls{m_ui};
    MainWindowLayout m_layout{*this, m_ui, m_statusLine};
    QTimer* Timer2 = nullptr;
    RunningCycle m_runningCycle;             // which cycle runs, since when, the notes for its end
    UnwrittenChanges m_unwritten{m_dialogs}; // the question before unwritten values go
    std::string m_shownFormatPath;           // the format file the form was built from
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_wireFocusConnection;
    FindPopup* m_find = nullptr;
    WirePanel* m_wire = nullptr; // beside the scroll area of the form

    std::unique_ptr<FormState> m_state;
    std::unique_ptr<FormView> m_view; // destroyed before the state it observes
    // The board's links, the cycle and its tick timer "Timer1"; a child of the window, destroyed
    // before the form it drives.
    std::unique_ptr<ExchangeSession> m_session;
    // The window's Read and Write, each run as a job on the session; destroyed before it.
    std::unique_ptr<WindowJob> m_jobs;
    std::unique_ptr<ChangeTracker> m_tracker;    // destroyed before the state it listens to
    std::unique_ptr<TakeBackActions> m_takeBack; // Edit > Revert field, Revert all, Undo
    // The device list, the connect button and the connect flow, over the session and the form.
    std::unique_ptr<ConnectionControls> m_connection;
    TF_Form_Edit* m_formEditor = nullptr;  // a child window, owned by this one
    QPointer<StationWindow> m_stationView; // deleted as it closes
};

} // namespace vk
