/*
 * Builds the production-station view and runs one station at a time in it. Start checks the format
 * file, the snapshot, the record's clashes and the plan, then opens the record and fills m_setup,
 * which points into the plan, the record and the log file. It then creates the Station, connects
 * its signals and starts it. Each board's signals reach its tile through m_tileOf, keyed by board
 * id, until the board ends or leaves. Board boxes, plan messages and station lines all go to the
 * log list, which is capped at kLogLines. Because the station borrows the plan and the record, it
 * is always destroyed before them.
 */
#include "app/StationWindow.h"

#include "app/StationBoardTile.h"
#include "base/IoError.h"
#include "base/NativePath.h"
#include "station/StationLines.h"
#include "station/StationRecordOpening.h"
#include "station/StationRecordSource.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <streambuf>

namespace vk {
namespace {

// Tiles side by side before the next row begins.
constexpr int kTileColumns = 4;
// The station's lines kept in the log list; older ones go.
constexpr int kLogLines = 2000;
// Removed from the start of each board-box line, so "velmarko station: X" shows in the log as "X".
constexpr const char* kStationPrefix = "velmarko station: ";
// What the view offers for a snapshot saved with another format file.
constexpr const char* kLabelRemedy =
    "File > Migrate in the main window carries it over to this format file";
// The hint of a SKIP line that the view has no switch for.
constexpr std::string_view kAgainHint = "; --again configures it again";

// Converts the std::string to a QString through QString::fromStdString, which reads it as UTF-8.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Keeps only the last component of a path; it fills the setup's formatName and snapshotName.
std::string fileName(const std::string& path) {
    return utf8Name(nativePath(path).filename());
}

// Lines written to a stream, each handed on as it ends (the boxes of the boards' sessions).
class LineBuffer : public std::streambuf {
public:
    // No put area is ever set, so every character written to the stream reaches overflow() one at
    // a time.
    explicit LineBuffer(std::function<void(const std::string&)> line) : m_line(std::move(line)) {}

protected:
    // Characters collect in m_pending until a newline arrives; text after the last newline stays
    // pending and is not handed on. EOF is answered with not_eof so that the write counts as a
    // success.
    int overflow(int c) override {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        if (c == '\n') {
            std::string line;
            // The swap hands the line on without a copy and leaves m_pending empty for the next
            // line.
            line.swap(m_pending);
            if (line.starts_with(kStationPrefix))
                line.erase(0, std::string_view(kStationPrefix).size());
            m_line(line);
        } else {
            m_pending.push_back(static_cast<char>(c));
        }
        return c;
    }

private:
    std::function<void(const std::string&)> m_line;
    std::string m_pending;
};

// Hands the ostream a null buffer at first, because m_buffer is a member and is built only after
// the base class.
class LineStream : public std::ostream {
public:
    explicit LineStream(std::function<void(const std::string&)> line)
        : std::ostream(nullptr), m_buffer(std::move(line)) {
        // rdbuf() with a non-null buffer also clears the badbit that the null buffer set, so later
        // writes go through.
        rdbuf(&m_buffer);
    }

private:
    LineBuffer m_buffer;
};

} // namespace

// The plan's messages appear in the log as problem lines; the title is dropped.
void StationWindow::Messages::showMessage(const std::string& text, const std::string&) {
    m_view.addLine(QString::fromStdString(text), true);
}

// m_boardBoxes turns every line a board session writes into a red log line; the lambda captures
// this, so the stream must not outlive the window.
StationWindow::StationWindow(UserDialogs& dialogs, StationViewSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dialogs(dialogs), m_viewSetup(std::move(setup)),
      m_logFile(m_viewSetup.documentsFolder),
      m_boardBoxes(std::make_unique<LineStream>(
          [this](const std::string& line) { addLine(text(line), true); })) {
    setObjectName(QStringLiteral("StationWindow"));
    setWindowTitle(QString::fromLatin1(kTitle));
    // The main window drives no board while the station runs: it takes no input meanwhile.
    setWindowModality(Qt::ApplicationModal);

    m_formatLabel = new QLabel(text(m_viewSetup.formatFile), this);
    m_formatLabel->setObjectName(QStringLiteral("formatFile"));
    m_formatLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_snapshotEdit = new QLineEdit(text(m_viewSetup.snapshot), this);
    m_snapshotEdit->setObjectName(QStringLiteral("snapshot"));
    m_chooseButton = new QPushButton(QStringLiteral("Choose…"), this);
    m_chooseButton->setObjectName(QStringLiteral("chooseSnapshot"));
    auto* snapshotRow = new QHBoxLayout;
    snapshotRow->addWidget(m_snapshotEdit, 1);
    snapshotRow->addWidget(m_chooseButton);
    m_recordEdit = new QLineEdit(text(m_viewSetup.record), this);
    m_recordEdit->setObjectName(QStringLiteral("record"));
    m_recordEdit->setPlaceholderText(
        QStringLiteral("none: the boards are not recorded (a file, sqlite:PATH or "
                       "postgresql://...)"));
    m_verifyBox = new QCheckBox(QStringLiteral("Read back (verify)"), this);
    m_verifyBox->setObjectName(QStringLiteral("verify"));
    m_startButton = new QPushButton(QStringLiteral("Start"), this);
    m_startButton->setObjectName(QStringLiteral("start"));
    m_stopButton = new QPushButton(QStringLiteral("Stop"), this);
    m_stopButton->setObjectName(QStringLiteral("stop"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_verifyBox);
    buttons->addStretch();
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_stopButton);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Format file:"), m_formatLabel);
    form->addRow(QStringLiteral("Snapshot:"), snapshotRow);
    form->addRow(QStringLiteral("Record:"), m_recordEdit);

    m_state = new QLabel(QStringLiteral("Press Start to configure every board plugged in."), this);
    m_state->setObjectName(QStringLiteral("state"));
    m_state->setWordWrap(true);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("counts"));
    // The counts font is 1.6 times the default and bold; for example, 10 pt becomes 16 pt.
    QFont large = m_counts->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    m_counts->setFont(large);
    m_inUse = new QLabel(this);
    m_inUse->setObjectName(QStringLiteral("inUse"));
    m_inUse->setWordWrap(true);
    m_inUse->setTextFormat(Qt::PlainText);
    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("problems"));
    m_problems->setWordWrap(true);
    m_problems->setTextFormat(Qt::PlainText);
    // Red and hidden until refuse() fills it.
    m_problems->setStyleSheet(QStringLiteral("color: #c0161b;"));
    m_problems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problems->hide();

    // Created without a parent; the scroll area takes ownership of it through setWidget.
    m_tileArea = new QWidget;
    m_tileGrid = new QGridLayout(m_tileArea);
    m_tileGrid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tiles"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_tileArea);
    scroll->setMinimumHeight(220);

    m_log = new QListWidget(this);
    m_log->setObjectName(QStringLiteral("log"));
    // The log shows about eight lines of text before it scrolls.
    m_log->setMaximumHeight(m_log->fontMetrics().height() * 8);
    m_log->setWordWrap(true); // a FAIL line names every block
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_state);
    layout->addWidget(m_counts);
    layout->addWidget(m_inUse);
    layout->addWidget(m_problems);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_log);

    connect(m_chooseButton, &QPushButton::clicked, this, &StationWindow::chooseSnapshot);
    // Wrapped in a lambda because startStation returns a bool; the result is not needed, since the
    // view itself shows why a start failed.
    connect(m_startButton, &QPushButton::clicked, this, [this] { startStation(); });
    connect(m_stopButton, &QPushButton::clicked, this, &StationWindow::stopStation);
    showCounts();
    updateControls();
    // Four tiles of about 250 pixels each, plus a margin: 4 × 250 + 40 = 1040 pixels wide.
    resize(kTileColumns * 250 + 40, 720);
}

StationWindow::~StationWindow() {
    // The boards go before the plan, the record and the setup they borrow.
    m_station.reset();
}

void StationWindow::chooseSnapshot() {
    const std::string chosen = m_dialogs.getOpenFileName("Snapshot for every board", "",
                                                         "Snapshot files (*.fmc);;All files (*)");
    if (!chosen.empty())
        m_snapshotEdit->setText(text(chosen));
}

bool StationWindow::running() const {
    return m_station && !m_station->done();
}

bool StationWindow::startStation() {
    if (running())
        return false;
    // The last run's station goes first, then the record and the plan it borrowed.
    m_station.reset();
    m_record.reset();
    m_plan.reset();
    clearTiles();
    m_log->clear();
    m_problems->clear();
    m_problems->hide();
    m_inUse->clear();
    // Cleared so that the first log failure of the new run is reported again.
    m_logError.reset();

    const std::string snapshot = m_snapshotEdit->text().trimmed().toStdString();
    const std::string record = m_recordEdit->text().trimmed().toStdString();
    // From here on, each refusal returns with m_station empty, so running() stays false and Start
    // stays enabled.
    if (m_viewSetup.formatFile.empty()) {
        refuse({"the main window shows no format file"});
        return false;
    }
    if (snapshot.empty()) {
        refuse({"choose the snapshot that every board gets"});
        return false;
    }
    const StationRecordSource source = stationRecordSource(record);
    // Only a file record is compared with the format file, the snapshot and the log file. Each
    // clash becomes a line that begins "the record PATH is ".
    if (!record.empty() && source.kind == StationRecordSource::Kind::File) {
        std::vector<std::string> clashes;
        for (const std::string& clash :
             stationRecordClashes(record, m_viewSetup.formatFile, snapshot, m_logFile.path()))
            clashes.push_back("the record " + record + " is " + clash);
        if (!clashes.empty()) {
            refuse(clashes);
            return false;
        }
    }

    // The plan reports through m_messages, so its messages land in the log.
    m_plan = std::make_unique<StationPlan>(&m_messages);
    const StationPlan::Outcome plan =
        m_plan->prepare(m_viewSetup.formatFile, snapshot, kLabelRemedy);
    if (!plan.ready) {
        refuse(plan.lines);
        return false;
    }
    // A ready plan's lines are still shown, and in red.
    for (const std::string& line : plan.lines)
        addLine(text(line), true);
    // The record is opened (a file locked, a database reached) before any board.
    try {
        // The record is opened only after the plan is ready. An IoError from it refuses the start,
        // and no station has been created by then.
        if (!record.empty())
            m_record = openStationRecord(record, StationRecordUse::Station);
    } catch (const IoError& e) {
        refuse({e.what()});
        return false;
    }

    // m_setup is reset and refilled for each run. Its form and loaded pointers point into m_plan,
    // which must outlive m_station.
    const FormState& form = m_plan->form();
    m_setup = StationSetup{};
    m_setup.board.form = &form;
    m_setup.board.loaded = &m_plan->loaded();
    m_setup.board.verify = m_verifyBox->isChecked();
    m_setup.board.VELMARKODEV = form.model().settings.VELMARKODEV;
    m_setup.board.VELMARKOPROD = form.model().settings.VELMARKOPROD;
    m_setup.board.err = m_boardBoxes.get();
    // Only the first failed log write is shown, and m_logError keeps its text; later failures are
    // swallowed, so the log list is not flooded with them.
    m_setup.board.log = [this](const std::string& line) {
        try {
            m_logFile.LOG(line);
        } catch (const IoError& e) {
            if (!m_logError) {
                m_logError = e.what();
                addLine(
                    QStringLiteral("no line could be written to the log: %1").arg(text(e.what())),
                    true);
            }
        }
    };
    m_setup.hidPlatform = m_viewSetup.hidPlatform;
    m_setup.record = m_record.get();
    m_setup.stationName = stationName();
    m_setup.unsentPath = stationUnsentRecordPath(m_logFile.path());
    m_setup.formatName = fileName(m_viewSetup.formatFile);
    m_setup.snapshotName = fileName(snapshot);
    m_setup.snapshotSha256 = m_plan->sha256();
    m_setup.howToStop = "Stop ends the station.";

    m_station = std::make_unique<Station>(m_setup, nullptr, nullptr);
    // The station is destroyed before refuse() runs, so updateControls sees it as not running.
    if (const std::string problem = m_station->usbProblem(); !problem.empty()) {
        m_station.reset();
        refuse({problem});
        return false;
    }
    Station* station = m_station.get();
    // Ordinary station lines go to the log in the default colour; problem lines are red.
    connect(station, &Station::said, this,
            [this](const std::string& line) { addLine(text(line)); });
    connect(station, &Station::problem, this,
            [this](const std::string& line) { addLine(text(line), true); });
    connect(station, &Station::boardAdded, this,
            [this](int64_t id, const StationBoardIdentity& identity) {
                // The id now leads to this tile until boardEnded or boardLeft erases it.
                m_tileOf[id] = addTile(identity);
            });
    connect(station, &Station::boardStarted, this, [this](int64_t id) {
        // operator[] inserts a null entry for an unknown id, and the if then skips it; boardEnded
        // or boardLeft erases that entry.
        if (StationBoardTile* tile = m_tileOf[id])
            tile->started();
    });
    connect(station, &Station::boardProgress, this,
            [this](int64_t id, int64_t done, int64_t total, bool readingBack) {
                if (StationBoardTile* tile = m_tileOf[id])
                    tile->progress(done, total, readingBack);
            });
    connect(station, &Station::boardEnded, this,
            [this](int64_t id, const StationBoardOutcome& outcome, const std::string&) {
                if (StationBoardTile* tile = m_tileOf[id])
                    tile->ended(outcome);
                // The tile stays in m_tiles and shows its result; only the id's mapping goes.
                m_tileOf.erase(id);
                showCounts();
            });
    // A board that left was never counted, so the counts are not redrawn.
    connect(station, &Station::boardLeft, this, [this](int64_t id) {
        if (StationBoardTile* tile = m_tileOf[id])
            tile->left();
        m_tileOf.erase(id);
    });
    connect(station, &Station::boardSkipped, this,
            [this](const StationBoardIdentity& identity, const std::string& line) {
                // A skipped board gets a tile that is not put in m_tileOf. With head "SKIP NAME:
                // ", the line "SKIP NAME: not configured; --again configures it again" becomes the
                // reason "not configured".
                const std::string head =
                    "SKIP " + stationBoardName(identity.text, identity.serial) + ": ";
                std::string reason = line.starts_with(head) ? line.substr(head.size()) : line;
                if (reason.ends_with(kAgainHint))
                    reason.resize(reason.size() - kAgainHint.size());
                addTile(identity)->skipped(reason);
            });
    connect(station, &Station::finished, this, &StationWindow::onFinished);

    // Shows the first 12 characters of the snapshot's SHA-256, ", read back" when verify is on,
    // and the record as its source presents it, or "none".
    m_inUse->setText(QStringLiteral("Snapshot %1 (SHA-256 %2…)%3 · record: %4")
                         .arg(text(snapshot), text(m_plan->sha256().substr(0, 12)),
                              m_setup.board.verify ? QStringLiteral(", read back") : QString(),
                              record.empty() ? QStringLiteral("none") : text(source.shown)));
    m_state->setText(QStringLiteral("Running: every board plugged in is configured. Stop ends "
                                    "the station once the boards in progress have finished."));
    showCounts();
    // Started only after every signal is connected, so no board event is lost; controls are
    // updated afterwards so that they reflect the running station.
    station->start();
    updateControls();
    return true;
}

void StationWindow::stopStation() {
    if (!running())
        return;
    // Stop is disabled at once. Start stays disabled because running() holds until the station
    // reports done.
    m_state->setText(
        QStringLiteral("Stopping: no new board is started; the boards in progress finish."));
    m_stopButton->setEnabled(false);
    m_station->stop();
}

// The final tally comes from the station, which is still alive here; a failed record adds a note.
void StationWindow::onFinished(int status) {
    QString ended = QStringLiteral("Stopped: %1 passed, %2 failed.")
                        .arg(m_station->tally().passed)
                        .arg(m_station->tally().failed);
    if (status == kStationRecordFailed)
        ended += QStringLiteral(" The record could not be written: see the lines below.");
    m_state->setText(ended);
    showCounts();
    updateControls();
    emit stationFinished(status);
    // The close is deferred to the event loop, so it happens after this handler returns;
    // closeEvent then finds the station no longer running.
    if (m_closeWhenDone)
        QTimer::singleShot(0, this, &QWidget::close);
}

// Each line goes both to the red problems label and to the log.
void StationWindow::refuse(const std::vector<std::string>& lines) {
    QStringList shown;
    for (const std::string& line : lines) {
        shown << text(line);
        addLine(text(line), true);
    }
    m_problems->setText(shown.join(QLatin1Char('\n')));
    m_problems->show();
    m_state->setText(QStringLiteral("Not started: no board was touched."));
    updateControls();
}

void StationWindow::addLine(const QString& line, bool problem) {
    auto* item = new QListWidgetItem(line, m_log);
    if (problem)
        item->setForeground(QColor(0xc0, 0x16, 0x1b));
    // When the list holds more than kLogLines items, the oldest are removed: the 2001st line drops
    // the first. takeItem hands the item over, so it is deleted here.
    while (m_log->count() > kLogLines)
        delete m_log->takeItem(0);
    m_log->scrollToBottom();
}

void StationWindow::clearTiles() {
    // Deleting a tile also removes it from the grid layout. Ids belong to the old run, so m_tileOf
    // is cleared too.
    for (StationBoardTile* tile : m_tiles)
        delete tile;
    m_tiles.clear();
    m_tileOf.clear();
}

StationBoardTile* StationWindow::addTile(const StationBoardIdentity& identity) {
    auto* tile = new StationBoardTile(identity, m_tileArea);
    const int index = static_cast<int>(m_tiles.size());
    // Tiles fill rows of kTileColumns; for example, index 5 goes to row 1, column 1.
    m_tileGrid->addWidget(tile, index / kTileColumns, index % kTileColumns);
    m_tiles.push_back(tile);
    return tile;
}

void StationWindow::showCounts() {
    // Before any run, the counts read 0 and 0.
    const StationTally tally = m_station ? m_station->tally() : StationTally{};
    m_counts->setText(
        QStringLiteral("Passed: %1     Failed: %2").arg(tally.passed).arg(tally.failed));
}

void StationWindow::updateControls() {
    const bool busy = running();
    m_startButton->setEnabled(!busy);
    m_stopButton->setEnabled(busy);
    // The inputs are locked while the station runs, so they keep matching the setup in use.
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_snapshotEdit, m_chooseButton, m_recordEdit, m_verifyBox})
        input->setEnabled(!busy);
}

std::vector<StationBoardTile*> StationWindow::tiles() const {
    return m_tiles;
}

QString StationWindow::problemText() const {
    // Returns the label's text whenever the label is shown or holds any text.
    return m_problems->isVisible() || !m_problems->text().isEmpty() ? m_problems->text()
                                                                    : QString();
}

QString StationWindow::countsText() const {
    return m_counts->text();
}

void StationWindow::closeEvent(QCloseEvent* event) {
    if (!running()) {
        QWidget::closeEvent(event);
        return;
    }
    // While the station runs, the close is refused. The question defaults to button 1, Cancel;
    // only answer 0, "Stop and close", goes on.
    event->ignore();
    if (m_closeWhenDone)
        return; // closes once the boards in progress have finished
    const int answer = m_dialogs.ask(
        "Boards are being configured. Stop the station and close this view once the boards in "
        "progress have finished?",
        kCloseTitle, {kStopAndClose, kCancel}, 1);
    if (answer != 0)
        return;
    // Set before stopping, so onFinished closes the view once the boards in progress are done.
    m_closeWhenDone = true;
    stopStation();
}

} // namespace vk
