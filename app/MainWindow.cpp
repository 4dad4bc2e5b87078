#include "app/MainWindow.h"

#include "app/CycleOutcome.h"
#include "app/DeferredMessages.h"
#include "app/FieldUndoKeys.h"
#include "app/FindPopup.h"
#include "app/FocusAway.h"
#include "app/FormView.h"
#include "app/FormatEditor.h"
#include "app/FormatErrorBoxes.h"
#include "app/FormatFileListRefresh.h"
#include "app/ItemFocus.h"
#include "app/LinkStatusText.h"
#include "app/SnapshotFileCommands.h"
#include "app/StationWindow.h"
#include "app/StatusMessage.h"
#include "app/TakeBackActions.h"
#include "app/UsbPlatformReport.h"
#include "app/VersionInfo.h"
#include "app/WindowJob.h"
#include "app/WirePanel.h"
#include "app/WriteCommand.h"
#include "base/ConversionError.h"
#include "format/ChangeTracker.h"
#include "format/FormatParser.h"
#include "params/ConfigPathResolver.h"
#include "params/StartupFormat.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>

#include <exception>
#include <filesystem>
#include <functional>
#include <utility>

namespace vk {
namespace {

constexpr int kTimer1Interval = 100; // ms, until a format file's "!T" line sets another
constexpr int kTimer2Interval = 1000;

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TForm1::TForm1(UserDialogs& dialogs, StartupEnvironment startup, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_startup(std::move(startup)) {
    m_ui.setupUi(this);
    // Made before the window takes its design size, which counts the bar's height.
    m_message = new StatusMessage(*this);
    m_statusLine.sizeLegend();
    connectControls();
    m_layout.applyDesignSize();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    Timer2->start(kTimer2Interval);
    m_tickMessages = new DeferredMessages(m_dialogs, this);
    m_undoKeys = new FieldUndoKeys(this);
    m_state = std::make_unique<FormState>(m_tickMessages, m_layout.fixedGeometry());
    m_view = std::make_unique<FormView>(*m_state, m_ui.m_client);
    connect(m_view.get(), &FormView::layoutApplied, this,
            [this](int windowWidth, int clientHeight, int /*versionTop*/) {
                m_layout.apply(windowWidth, clientHeight);
            });
    // A "USB Error" box of a failed write comes from the tick that sent it: after the tick.
    m_session = std::make_unique<ExchangeSession>(
        *m_state, m_tickMessages,
        ExchangeSessionSettings{QStringLiteral("Timer1"), Qt::CoarseTimer, kTimer1Interval,
                                m_startup.hidPlatform},
        this);
    m_jobs = std::make_unique<WindowJob>(*m_session);
    // A log name that leads to no file (a FIFO, a device) is said on the status line with how the
    // cycle ended, not in a box at every cycle; other log errors go to the cycle's box.
    m_session->setLogWriter([this](const std::string& line) {
        try {
            m_log.LOG(line);
        } catch (const LogNotAFile& e) {
            m_runningCycle.addNoteOnce(std::string(e.what()) + "; nothing is logged");
        }
    });
    m_session->setStepScope([this](ExchangeSession::Step kind, const std::function<void()>& step) {
        std::optional<DeferredMessages::Tick> tick;
        if (kind == ExchangeSession::Step::Tick)
            tick.emplace(*m_tickMessages);
        const ChangeTracker::ExchangeScope exchange(*m_tracker);
        step();
    });
    connect(m_session.get(), &ExchangeSession::statusChanged, this, &TForm1::showCycleStatus);
    connect(m_session.get(), &ExchangeSession::finished, this, &TForm1::cycleFinished);
    connect(m_session.get(), &ExchangeSession::linkLost, this, &TForm1::OnDiscon);
    connect(m_session.get(), &ExchangeSession::linkUp, this, [this] { m_connection->linkUp(); });
    connect(m_session.get(), &ExchangeSession::finished, this,
            [this](const ExchangeResult& result) { m_connection->cycleEnded(result); });
    connect(m_session.get(), &ExchangeSession::deviceChange, this,
            &TForm1::HidDevices1DeviceChange);
    m_session->startTicks();
    m_tracker = std::make_unique<ChangeTracker>(*m_state);
    m_takeBack = std::make_unique<TakeBackActions>(m_ui, *m_tracker, m_session->cycle());
    m_connection = std::make_unique<ConnectionControls>(
        m_ui, m_cycleControls, *m_message, *m_session, *m_state, *m_tracker, m_dialogs);
    m_tracker->setChangeHook([this] { updateTakeBackActions(); });
    // Typing in a field is one undo step until the focus moves on.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] {
        m_tracker->endTyping();
        updateTakeBackActions();
    });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TForm1::focusWindowChanged);
    m_formEditor = new TF_Form_Edit(m_dialogs, this);
    m_find = new FindPopup(*m_state, this);
    connect(m_find, &FindPopup::goToItem, this, &TForm1::goToItem);
    m_wire = new WirePanel(*m_state, m_session->traffic(), centralWidget());
    connect(m_session.get(), &ExchangeSession::trafficRecorded, m_wire,
            &WirePanel::scheduleRefresh);
    m_wire->hide();
    centralWidget()->layout()->addWidget(m_wire);
    m_layout.setSidePanel(m_wire);
    connect(m_view.get(), &FormView::valueShown, m_wire, &WirePanel::scheduleRefresh);
    // The legend explains the violet triangle from the first one on; the window widens to it.
    // A read that starts empties its fields before it tells the tracker, which then forgets what
    // they held: a mark still there once that step is over is the user's change.
    connect(m_view.get(), &FormView::valueShown, this, [this](int item) {
        if (m_state->value(static_cast<std::size_t>(item)).changed)
            QTimer::singleShot(0, this, [this] {
                if (m_tracker->hasUnwritten() && m_statusLine.showChangedEntry() &&
                    m_statusLine.right() > m_ui.m_client->width())
                    m_layout.apply(m_state->windowWidth(), m_state->clientHeight());
            });
    });
    connect(m_view.get(), &FormView::layoutApplied, m_wire, &WirePanel::scheduleRefresh);
    m_wireFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                                    [this](QWidget*, QWidget* now) { focusChanged(now); });
    try {
        reportUsbPlatform(m_session->usbBoards(), m_dialogs, this,
                          [this](const std::string& text) { showOutcome(text); });
        FormCreate();
    } catch (const std::exception& error) {
        m_dialogs.showError(error.what());
    } catch (...) {
        m_dialogs.showError("Unknown error");
    }
}

TForm1::~TForm1() {
    // The focus moves as the widgets go, when this is no longer a TForm1: the tracker and the
    // wire view hear nothing of it.
    disconnect(m_focusConnection);
    disconnect(m_wireFocusConnection);
}

void TForm1::connectControls() {
    connect(m_ui.ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Change);
    connect(m_ui.B_connect, &QPushButton::clicked, this, &TForm1::B_connectClick);
    connect(m_ui.B_read, &QPushButton::clicked, this, &TForm1::B_readClick);
    connect(m_ui.B_write, &QPushButton::clicked, this, &TForm1::B_writeClick);
    connect(m_ui.B_Edit, &QPushButton::clicked, this, &TForm1::B_EditClick);
    connect(m_ui.ComboBox2, &QComboBox::activated, this, &TForm1::ComboBox2Change);
    connect(m_ui.MenuItem2, &QAction::triggered, this, &TForm1::MenuItem2Click);
    connect(m_ui.MenuItem3, &QAction::triggered, this, &TForm1::MenuItem3Click);
    connect(m_ui.CompareItem, &QAction::triggered, this, &TForm1::CompareClick);
    connect(m_ui.MigrateItem, &QAction::triggered, this, &TForm1::MigrateClick);
    connect(m_ui.MenuItem4, &QAction::triggered, this, &QWidget::close);
    connect(m_ui.MenuRevertField, &QAction::triggered, this,
            [this] { m_takeBack->revertField(focusedItem()); });
    connect(m_ui.MenuRevertAll, &QAction::triggered, this, [this] { m_takeBack->revertAll(); });
    connect(m_ui.MenuUndo, &QAction::triggered, this, [this] { m_takeBack->undo(); });
    connect(m_ui.m_findAction, &QAction::triggered, this, &TForm1::FindClick);
    connect(m_ui.m_wireViewAction, &QAction::toggled, this, &TForm1::WireViewClick);
    connect(m_ui.m_stationAction, &QAction::triggered, this, &TForm1::StationClick);
    connect(m_ui.FastExchangeItem, &QAction::toggled, this, &TForm1::FastExchangeToggled);
    new FormatFileListRefresh(
        m_ui.ComboBox2, [this] { return m_paths.DOCPATH; }, this);
    // The status line follows every resize of the client area and of the version label.
    m_ui.m_client->installEventFilter(this);
    m_ui.Version->installEventFilter(this);
}

void TForm1::FormCreate() {
    m_formatFile = kDefaultFormatFile;
    m_settings = FormatSettings{}; // vendor and product id 0, no header, read offset 128

    m_paths = GET_CONF(m_startup.args, m_startup.env);
    m_log = LogFile(m_paths.DOCPATH);
    m_options.emplace(m_paths);
    m_options->load();
    {
        // The entry shows the value read; toggling it is what saves the ini file.
        const QSignalBlocker quiet(m_ui.FastExchangeItem);
        m_ui.FastExchangeItem->setChecked(m_options->fastExchange());
    }
    m_session->setFast(m_ui.FastExchangeItem->isChecked());

    const StartupFormat start =
        prepareStartupFormat(m_paths.DOCPATH, m_startup.args, m_startup.masterCopy);
    if (start.formatMissing) {
        m_dialogs.showMessage(kFormatMissingText, kFormatMissingTitle);
        return;
    }
    if (!start.refreshError.empty())
        m_dialogs.showError(start.refreshError);
    if (start.showEditControls)
        showFormatEditControls();
    m_formatFile = start.FORMAT_FILE;

    fill_formlist(m_formatFile);
    showFormatErrors(m_dialogs, fill_form(start.formatPath));
    m_ui.Version->setText(qt(versionLabelText(GET_INFO("FileVersion"))));
}

void TForm1::FormActivate() {
    HidDevices1DeviceChange();
    ShowForm();
}

void TForm1::FormClose() {
    m_timer1Wanted = false;
    m_session->stopTicks();
    // The reading thread ends before the window goes: no report reaches a released component.
    if (m_session->state().link() == ConnectionState::Link::Usb)
        m_session->disconnect();
}

void TForm1::ShowForm() {
    m_state->ShowForm();
}

void TForm1::disp_enable(bool STATE) {
    m_state->disp_enable(STATE);
}

void TForm1::VersionDblClick() {
    showFormatEditControls();
}

void TForm1::VersionResize() {
    m_statusLine.place();
}

void TForm1::fill_formlist(const std::string& SELECTED) {
    formList().fill(m_paths.DOCPATH, SELECTED);
}

void TForm1::ComboBox2Change() {
    const int chosen = m_ui.ComboBox2->currentIndex();
    if (chosen < 0)
        return;
    if (refusedWhileCycleRuns("Format file not changed") ||
        !mayDropValues(UnwrittenChanges::kFormatTitle, [this, chosen] {
            m_ui.ComboBox2->setCurrentIndex(chosen);
            ComboBox2Change();
        })) {
        fill_formlist(m_formShown); // the list shows the file the form is built from
        return;
    }
    loadChosenFormat();
}

void TForm1::loadChosenFormat() {
    const int chosen = m_ui.ComboBox2->currentIndex();
    const std::vector<ParseIssue> issues = fill_form(m_paths.DOCPATH + formList().fileAt(chosen));
    ShowForm();
    // Shown once the form is laid out: a box runs an event loop, and a read that ticks in it
    // must find the groups in place, not every group box hidden.
    showFormatErrors(m_dialogs, issues);
}

std::vector<ParseIssue> TForm1::fill_form(const std::string& FILENAME) {
    FormModel model = loadFormatFile(FILENAME, m_settings, FormView::toolkitMetrics(m_ui.m_client),
                                     m_layout.fixedGeometry());
    m_settings = model.settings;
    setWindowTitle(qt(m_settings.HEADERSTR)); // the header of the file shown
    m_formShown = std::filesystem::path(FILENAME).filename().string();
    const std::vector<ParseIssue> issues = model.issues;
    m_state->load(std::move(model));
    m_view->rebuild();
    // Ctrl+Z in a field is the form's Undo, not the field's own.
    for (int i = 0; i < static_cast<int>(m_state->items().size()); ++i)
        if (QLineEdit* field = m_view->edit(i))
            field->installEventFilter(m_undoKeys);
    m_shownFormatPath = FILENAME;
    m_connection->formatChanged(); // the values of another file are gone
    m_session->traffic().clear();  // block numbers of another file mean other things
    m_wire->showItem(std::nullopt);
    applyTimer1Interval(m_settings.timerInterval);
    return issues;
}

void TForm1::HidDevices1DeviceChange() {
    m_connection->rebuildList(m_settings.VELMARKODEV, m_settings.VELMARKOPROD);
}

void TForm1::ComboBox1Change() {
    m_connection->devices().showEndpointOfChoice();
}

void TForm1::B_connectClick() {
    if (m_session->connected() &&
        !mayDropValues(UnwrittenChanges::kDisconnectTitle, [this] { B_connectClick(); }))
        return;
    const ChangeTracker::ExchangeScope exchange(*m_tracker);
    const ConnectionControls::Pressed pressed = m_connection->connectPressed();
    if (pressed.read)
        B_readClick();
    if (pressed.connected)
        selectFormatOfDevice();
}

// Loads the last format file of the list that names the connected board, unless it is the one
// shown or the form holds values not yet written, and says which. A file that asks for a read on
// connect reads the board; otherwise the status line says the form was not read.
void TForm1::selectFormatOfDevice() {
    formList().refresh(m_paths.DOCPATH); // the folder as it is now
    const int found = formList().entryNamingBoard(m_paths.DOCPATH, m_session->state().VENDORID(),
                                                  m_session->state().DEVICEID(), m_dialogs);
    if (found < 0 || m_paths.DOCPATH + formList().fileAt(found) == m_shownFormatPath)
        return;
    std::string chosen = formatChosenText(formList().fileAt(found));
    if (m_tracker->hasUnwritten()) {
        fill_formlist(m_formShown);
        return showOutcome(chosen + "; not loaded: the form holds values not yet written");
    }
    m_ui.ComboBox2->setCurrentIndex(found);
    loadChosenFormat(); // while the read on connect runs, as a choice of the user could not
    if (!exchangeBusy() && m_state->model().settings.READ_ON_CONNECT)
        B_readClick();
    if (!exchangeBusy())
        chosen += "; the form shows its defaults, not read from the board";
    showOutcome(chosen);
    // The read on connect says how it ended: the choice stays.
    if (exchangeBusy())
        m_runningCycle.noteAfterCycle(chosen);
}

void TForm1::B_readClick() {
    if (!m_session->connected()) {
        showOutcome(kNotConnectedText);
        return;
    }
    if (refusedWhileCycleRuns("Read refused") ||
        !mayDropValues(UnwrittenChanges::kReadTitle, [this] { B_readClick(); }))
        return;
    const ChangeTracker::ExchangeScope exchange(*m_tracker);
    showOutcome({});
    if (!m_jobs->read())
        showOutcome("Read refused: nothing was read");
}

void TForm1::B_writeClick() {
    if (!m_session->connected()) {
        showOutcome(kNotConnectedText);
        return;
    }
    if (!refusedWhileCycleRuns("Write refused"))
        startWrite();
}

bool TForm1::startWrite() {
    showOutcome({});
    WriteCommand write(*m_session, *m_jobs, *m_tickMessages, m_dialogs);
    if (write.run(m_tracker->shownDefaults(), m_formShown))
        return true;
    showOutcome(write.outcome());
    if (write.readFirst())
        B_readClick();
    return false;
}

bool TForm1::mayDropValues(const char* title, std::function<void()> then) {
    switch (m_unwritten.ask(title, m_tracker && m_tracker->hasUnwritten())) {
    case UnwrittenChanges::Step::Go:
        return true;
    case UnwrittenChanges::Step::WriteFirst:
        if (startWrite())
            m_unwritten.writeStarted(std::move(then));
        return false;
    case UnwrittenChanges::Step::Stay:
        break;
    }
    return false;
}

void TForm1::cycleFinished(const ExchangeResult& result) {
    if (result.kind == ExchangeResult::Kind::Write)
        if (std::function<void()> then = m_unwritten.writeEnded(result.complete()))
            QTimer::singleShot(0, this, std::move(then)); // after the write's end is said
    const std::string text =
        m_runningCycle.endText(cycleOutcomeText(result, m_runningCycle.seconds()));
    if (!text.empty())
        showOutcome(text);
}

void TForm1::showOutcome(const std::string& text) {
    m_message->show(text);
}

bool TForm1::refusedWhileCycleRuns(const char* refusal) {
    if (!exchangeBusy())
        return false;
    showOutcome(m_runningCycle.refusalText(refusal));
    return true;
}

bool TForm1::exchangeBusy() const {
    return m_session->cycle().running() || m_jobs->waitingForLink();
}

void TForm1::updateFileActions() {
    const bool idle = !exchangeBusy();
    for (QAction* action : {m_ui.MenuItem2, m_ui.MenuItem3, m_ui.CompareItem, m_ui.MigrateItem})
        if (action)
            action->setEnabled(idle);
}

void TForm1::Timer2Timer() {
    const DeferredMessages::Tick tick(*m_tickMessages);
    // The automatic read waits while the form holds values not yet written: it would replace
    // them without a question.
    if (m_tracker->hasUnwritten())
        return;
    const ChangeTracker::ExchangeScope exchange(*m_tracker);
    m_session->autoReadTick();
}

void TForm1::OnDiscon(ConnectionState::Link kind, const QString& reason, bool wasShownConnected) {
    m_connection->linkLost(kind, reason.toStdString(), wasShownConnected);
}

void TForm1::showCycleStatus(const CycleStatus& status) {
    // A read clears the changed marks as it starts and remembers what it read as it ends. A read
    // that a write took over remembers nothing: the write starts with nothing read.
    // A write that ends remembers what the board confirmed.
    switch (m_runningCycle.follow(status.running, status.reading)) {
    case RunningCycle::Turn::ReadStarted:
        m_tracker->formCleared();
        break;
    case RunningCycle::Turn::ReadEnded:
        m_tracker->readFinished(m_session->cycle().itemsRead());
        break;
    case RunningCycle::Turn::WriteEnded:
        m_tracker->writeFinished(m_session->cycle().answeredBlocks());
        break;
    case RunningCycle::Turn::None:
        break;
    }
    updateTakeBackActions();
    updateFileActions();
    // A cycle that ends after its link went away leaves Read and Write as the lost link left
    // them: a Read without a link would only empty the form.
    m_cycleControls.show(status, m_session->connected());
    // A caption that grew may reach past the window's right edge.
    if (m_statusLine.showCycleMark(status.legend, qt(status.legendCaption)) &&
        m_statusLine.right() > m_ui.m_client->width())
        m_layout.apply(m_state->windowWidth(), m_state->clientHeight());
}

void TForm1::runFileCommand(const char* refusal,
                            const std::function<void(SnapshotFileCommands&)>& command) {
    if (refusedWhileCycleRuns(refusal))
        return;
    showOutcome({});
    SnapshotFileCommands files(*m_state, *m_tracker, m_dialogs);
    command(files);
    showOutcome(files.outcome());
}

void TForm1::MenuItem2Click() {
    runFileCommand("Not saved",
                   [this](SnapshotFileCommands& files) { files.save(m_paths.DOCPATH); });
}

void TForm1::MenuItem3Click() {
    if (refusedWhileCycleRuns("Not loaded") ||
        !mayDropValues(UnwrittenChanges::kLoadTitle, [this] { MenuItem3Click(); }))
        return;
    runFileCommand("Not loaded",
                   [this](SnapshotFileCommands& files) { files.load(m_paths.DOCPATH); });
}

int TForm1::focusedItem() const {
    return m_view->itemOf(focusWidget());
}

void TForm1::updateTakeBackActions() {
    if (m_takeBack)
        m_takeBack->offer(focusedItem());
}

void TForm1::CompareClick() {
    runFileCommand("Not compared", [this](SnapshotFileCommands& files) {
        // The window widens to the legend's new entry.
        if (files.compare(m_paths.DOCPATH) && m_statusLine.showDiffersEntry())
            m_layout.apply(m_state->windowWidth(), m_state->clientHeight());
    });
}

void TForm1::MigrateClick() {
    if (refusedWhileCycleRuns("Not migrated") ||
        !mayDropValues(UnwrittenChanges::kMigrateTitle, [this] { MigrateClick(); }))
        return;
    runFileCommand("Not migrated",
                   [this](SnapshotFileCommands& files) { files.migrate(m_paths.DOCPATH); });
}

void TForm1::FastExchangeToggled(bool on) {
    m_session->setFast(on);
    if (m_options) // a file that cannot be written is said; the choice holds all the same
        m_options->setFastExchange(on, m_dialogs);
}

void TForm1::B_EditClick() {
    if (refusedWhileCycleRuns("Format file not opened"))
        return;
    const std::string name = formList().nameToEdit();
    m_formEditor->FORMNAME = m_paths.DOCPATH + name;
    if (m_formEditor->exec() == QDialog::Accepted)
        showEditedFormat(m_formEditor->FORMNAME);
    // The list's text is the name edited, as the folder has it.
    fill_formlist(name);
}

void TForm1::showEditedFormat(const std::string& path) {
    // The form is built anew from the file saved: values not yet written are asked for first.
    if (!mayDropValues(UnwrittenChanges::kFormatTitle, [this, path] {
            showEditedFormat(path);
            fill_formlist(std::filesystem::path(path).filename().string());
        }))
        return; // the form keeps its values, built from the file as it was
    try {
        const std::vector<ParseIssue> issues = fill_form(path);
        ShowForm();
        showFormatErrors(m_dialogs, issues);
    } catch (const std::exception& error) {
        m_dialogs.showError(error.what());
    }
}

void TForm1::FindClick() {
    m_find->open(m_ui.m_scroll->mapToGlobal(QPoint(8, 8)));
}

void TForm1::goToItem(int item) {
    ItemFocus::goTo(*m_view, *m_ui.m_scroll, *m_ui.m_client, item);
}

void TForm1::WireViewClick(bool checked) {
    m_wire->setVisible(checked);
    // The window's minimum size still counts the panel until its layouts have run again.
    centralWidget()->layout()->activate();
    layout()->activate();
    m_layout.apply(m_state->windowWidth(), m_state->clientHeight());
}

StationWindow* TForm1::stationView() const {
    return m_stationView;
}

void TForm1::StationClick() {
    openStation("", "");
}

StationWindow* TForm1::openStation(const std::string& snapshot, const std::string& record) {
    if (m_stationView) {
        m_stationView->raise();
        m_stationView->activateWindow();
        return m_stationView;
    }
    if (m_session->connected()) {
        m_dialogs.showMessage("This window is connected to a board. Disconnect it first: the "
                              "production station connects to every board itself.",
                              StationWindow::kTitle);
        return nullptr;
    }
    StationViewSetup setup;
    setup.formatFile = m_shownFormatPath;
    setup.documentsFolder = m_paths.DOCPATH;
    // The platform this window's session uses, a platform of its own made the same way.
    setup.hidPlatform = m_startup.hidPlatform
                            ? m_startup.hidPlatform
                            : std::function<HidPlatform()>([] { return makeHidPlatform(); });
    setup.snapshot = snapshot;
    setup.record = record;
    m_stationView = new StationWindow(m_dialogs, std::move(setup), this);
    m_stationView->setAttribute(Qt::WA_DeleteOnClose);
    m_stationView->show();
    return m_stationView;
}

void TForm1::focusChanged(QWidget* now) {
    const int item = m_view->itemOf(now);
    if (item >= 0)
        m_wire->showItem(static_cast<std::size_t>(item));
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow())
        m_activation.deactivated(FocusAway::to(QApplication::activeWindow()));
    else if (m_activation.activated())
        FormActivate();
}

void TForm1::focusWindowChanged(QWindow* window) {
    if (m_activation.away() && window && window != windowHandle())
        m_activation.focusPassedTo(FocusAway::toWindow(window));
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && m_activation.shown())
        FormActivate();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Boards in progress finish first: the station view asks.
    if (m_stationView && !m_stationView->close()) {
        event->ignore();
        return;
    }
    if (!mayDropValues(UnwrittenChanges::kCloseTitle, [this] { close(); })) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_ui.m_client || watched == m_ui.Version) && event->type() == QEvent::Resize)
        VersionResize();
    else if (watched == m_ui.Version && event->type() == QEvent::MouseButtonDblClick)
        VersionDblClick();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showFormatEditControls() {
    m_ui.B_Edit->show();
    m_ui.ComboBox2->show();
}

void TForm1::applyTimer1Interval(int milliseconds) {
    // An interval of 0 or less runs at the session's smallest tick, as in velmarko.
    m_session->setTickInterval(milliseconds);
    if (m_timer1Wanted)
        m_session->startTicks();
}

} // namespace vk
