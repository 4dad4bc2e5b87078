/*
 * Provides a dialog that edits a format file's text in a line-numbered memo, with a list of
 * findings under it. A programmatic show loads FORMNAME and records the loaded text, which
 * reject() compares against before asking whether to throw away changes. The file is decoded as
 * UTF-8 and falls back to Latin-1, and memoBytes() writes Latin-1 back only for such a file whose
 * text still fits. Edits restart a single-shot timer, and checkText() checks memoBytes() when it
 * fires. Activating a finding selects its line in the memo.
 */
#include "app/FormatEditor.h"

#include "app/LineNumberMemo.h"
#include "base/TextFile.h"
#include "files/FormatFileEdit.h"
#include "format/FormatCheck.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

namespace vk {
namespace {

constexpr int kFindingsRows = 4; // rows the findings list shows without scrolling
// The item data under this role holds the finding's line. The row shown when there are no findings
// has none, so choosing it jumps nowhere.
constexpr int kLineRole = Qt::UserRole;

// Each UTF-16 code unit must be at most 0xFF: "é" (U+00E9) fits, while "€" (U+20AC) does not, so a
// text containing it is saved as UTF-8.
bool fitsLatin1(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

TF_Form_Edit::TF_Form_Edit(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("F_Form_Edit"));
    setWindowTitle(QStringLiteral("Edit"));
    setSizeGripEnabled(true);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MenuItem1 = MainMenu1->addAction(QStringLiteral("Save"), this, &TF_Form_Edit::MenuItem1Click);
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem1->setShortcut(QKeySequence::Save);
    MenuItem2 = MainMenu1->addAction(QStringLiteral("Cancel"), this, &TF_Form_Edit::MenuItem2Click);
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));

    Memo1 = new LineNumberMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont fixed = Memo1->font();
    fixed.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Consolas"),
                       QStringLiteral("monospace")});
    fixed.setStyleHint(QFont::Monospace);
    Memo1->setFont(fixed);
    Memo1->setPlainText(QStringLiteral("Memo1"));

    m_findings = new QListWidget(this);
    m_findings->setObjectName(QStringLiteral("Findings"));
    // The height is 4 text lines plus both frame edges plus 6: with a 15-pixel line and a 1-pixel
    // frame, that is 60 + 2 + 6 = 68.
    m_findings->setFixedHeight(kFindingsRows * m_findings->fontMetrics().height() +
                               2 * m_findings->frameWidth() + 6);
    connect(m_findings, &QListWidget::itemActivated, this, &TF_Form_Edit::findingChosen);
    connect(m_findings, &QListWidget::itemDoubleClicked, this, &TF_Form_Edit::findingChosen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Memo1, 1);
    layout->addWidget(m_findings);
    // The menu bar's height is added, so the client area below it keeps the intended size.
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());

    m_checkTimer = new QTimer(this);
    m_checkTimer->setObjectName(QStringLiteral("CheckTimer"));
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setInterval(kCheckDelayMs);
    connect(m_checkTimer, &QTimer::timeout, this, &TF_Form_Edit::checkText);
    // Each change restarts the timer, so a check runs kCheckDelayMs after the last keystroke and
    // not once per keystroke.
    connect(Memo1, &QPlainTextEdit::textChanged, m_checkTimer, qOverload<>(&QTimer::start));
    checkText();
}

void TF_Form_Edit::showEvent(QShowEvent* event) {
    // Only a show requested by code reloads the file. A spontaneous show from the window system,
    // such as restoring a minimized window, keeps the edits.
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

void TF_Form_Edit::FormActivate() {
    setWindowTitle(FORMNAME.empty() ? QStringLiteral("Edit")
                                    : QStringLiteral("Edit \u2014 ") + fileName());
    loadFile();
    // Recorded after loading, so reject() only asks when the text differs from what the file gave.
    m_openedText = Memo1->toPlainText();
}

void TF_Form_Edit::loadFile() {
    std::error_code error;
    // The error_code overload makes a failed check count as not existing instead of throwing.
    if (!std::filesystem::exists(FORMNAME, error))
        return; // a new name: the memo keeps what it shows
    try {
        const std::string bytes = readTextFile(FORMNAME);
        const QByteArray text = QByteArray::fromStdString(editorTextOfFile(bytes));
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString decoded = utf8(text);
        // Remembered so that memoBytes() saves in the same encoding the file was read in.
        m_latin1 = utf8.hasError();
        if (m_latin1)
            decoded = QString::fromLatin1(text);
        Memo1->setPlainText(decoded);
        // Checked at once because setPlainText only restarted the timer.
        checkText();
    } catch (const std::exception& failure) {
        m_dialogs.showError(failure.what());
    }
}

void TF_Form_Edit::MenuItem1Click() {
    // A failed save leaves the dialog open with the text unchanged.
    try {
        saveFormatFile(FORMNAME, fileTextOfEditor(memoBytes()));
    } catch (const std::exception& failure) {
        // The save layer's text names the file with its folder and the system's reason.
        m_dialogs.showMessage("Cannot save " + fileName().toStdString() + ".\n\n" + failure.what(),
                              kSaveFailedTitle);
        return;
    }
    m_openedText = Memo1->toPlainText();
    accept();
}

void TF_Form_Edit::MenuItem2Click() {
    reject();
}

void TF_Form_Edit::reject() {
    // Cancel, Escape and closing the window all end here through QDialog's reject path.
    if (Memo1->toPlainText() != m_openedText &&
        !m_dialogs.askYesNo("The changes to " + fileName().toStdString() +
                                " are not saved.\nClose the editor and throw them away?",
                            kDiscardTitle))
        return;
    QDialog::reject();
}

QString TF_Form_Edit::fileName() const {
    // Only the last path component is used, decoded with the platform's file-name encoding.
    return QFile::decodeName(
        QByteArray::fromStdString(std::filesystem::path(FORMNAME).filename().string()));
}

std::string TF_Form_Edit::memoBytes() const {
    const QString text = Memo1->toPlainText();
    // A Latin-1 file stays Latin-1 unless a character beyond 0xFF was typed, and then it becomes
    // UTF-8.
    if (m_latin1 && fitsLatin1(text))
        return text.toLatin1().toStdString();
    return text.toUtf8().toStdString();
}

void TF_Form_Edit::checkText() {
    // Stopped so a pending timeout does not check the same text a second time.
    m_checkTimer->stop();
    m_issues = checkFormatText(memoBytes());
    showFindings();
}

void TF_Form_Edit::showFindings() {
    m_findings->clear();
    if (m_issues.empty()) {
        auto* none = new QListWidgetItem(QLatin1String(kNoFindingsText), m_findings);
        // Without flags this row cannot be selected or activated.
        none->setFlags(Qt::NoItemFlags);
        return;
    }
    for (const ParseIssue& issue : m_issues) {
        auto* item = new QListWidgetItem(QString::fromStdString(findingText(issue)), m_findings);
        item->setData(kLineRole, issue.line);
        if (issue.severity == ParseIssue::Severity::Error)
            item->setForeground(QColor(0xB0, 0x00, 0x00));
    }
}

void TF_Form_Edit::findingChosen(QListWidgetItem* item) {
    // A null item or a row without line data leaves the memo's selection alone.
    const QVariant line = item ? item->data(kLineRole) : QVariant();
    if (line.isValid())
        Memo1->selectLine(line.toInt());
}

} // namespace vk
