/*
 * Shows one board at a station in a fixed-width framed tile. Its lines are the product text in
 * bold, the serial or TCP path, a progress bar, a result line and a reason line. The station calls
 * started and progress, then one of ended, left or skipped. Each of these calls sets the bar or
 * the reason and routes the result text through showResult, which colours it and enlarges the
 * verdicts.
 */
#include "app/StationBoardTile.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vk {
namespace {

// Colours are CSS hex strings because showResult puts them into a style sheet.
constexpr const char* kPassColor = "#1b7f2a";
constexpr const char* kFailColor = "#c0161b";
constexpr const char* kSkipColor = "#8a6d00";
constexpr const char* kBusyColor = "#404040";
// The tile's width: a product name and a serial of usual length fit on their lines.
constexpr int kTileWidth = 240;

// Plain text keeps a board's text from being read as rich text, and word wrap lets long text break
// within the fixed width.
QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

StationBoardTile::StationBoardTile(const StationBoardIdentity& identity, QWidget* parent)
    : QFrame(parent) {
    // These object names let the tile and its labels be found with findChild.
    setObjectName(QStringLiteral("StationBoardTile"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(kTileWidth);
    auto* layout = new QVBoxLayout(this);
    QLabel* product = wrappedLabel(QString::fromStdString(identity.text), this);
    product->setObjectName(QStringLiteral("product"));
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    QLabel* serial =
        wrappedLabel(identity.tcp ? QString::fromStdString(identity.path)
                     : identity.serial.empty()
                         ? QStringLiteral("no serial")
                         : QStringLiteral("serial %1").arg(QString::fromStdString(identity.serial)),
                     this);
    serial->setObjectName(QStringLiteral("serial"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 1 at value 0 shows an empty bar reading "waiting" until the first progress
    // call.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("waiting"));
    m_result = new QLabel(QStringLiteral("Connecting"), this);
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setAlignment(Qt::AlignCenter);
    m_reason = wrappedLabel(QString(), this);
    m_reason->setObjectName(QStringLiteral("reason"));
    layout->addWidget(product);
    layout->addWidget(serial);
    layout->addWidget(m_progress);
    layout->addWidget(m_result);
    layout->addWidget(m_reason);
    layout->addStretch();
    showResult(QStringLiteral("Connecting"), kBusyColor);
}

void StationBoardTile::showResult(const QString& text, const char* color) {
    m_result->setText(text);
    QFont font = m_result->font();
    // Only the three verdict texts are bold and drawn at 2.4 times the application's default point
    // size; every other text is 1.2 times and not bold.
    const bool verdict = text == kPassText || text == kFailText || text == kSkipText;
    font.setPointSizeF(QFont().pointSizeF() * (verdict ? 2.4 : 1.2));
    font.setBold(verdict);
    m_result->setFont(font);
    m_result->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
}

void StationBoardTile::started() {
    showResult(QStringLiteral("Writing"), kBusyColor);
}

void StationBoardTile::progress(int64_t done, int64_t total, bool readingBack) {
    // The maximum is at least 1, because a range of 0 to 0 makes QProgressBar show a busy
    // indicator. done is capped at total: done 7 of total 5 shows a full bar.
    m_progress->setRange(0, static_cast<int>(std::max<int64_t>(total, 1)));
    m_progress->setValue(static_cast<int>(std::min(done, total)));
    // The cycle's place among the form's blocks, those a write leaves out included: shown as a
    // share, so that it is not read as a count of the blocks written.
    m_progress->setFormat(readingBack ? QStringLiteral("read back %p%")
                                      : QStringLiteral("write %p%"));
    showResult(readingBack ? QStringLiteral("Reading back") : QStringLiteral("Writing"),
               kBusyColor);
}

void StationBoardTile::ended(const StationBoardOutcome& outcome) {
    if (outcome.passed) {
        // A pass fills the bar whatever the last progress call showed.
        m_progress->setValue(m_progress->maximum());
        m_progress->setFormat(QStringLiteral("done"));
        showResult(kPassText, kPassColor);
        m_reason->setText(
            QStringLiteral("%1 blocks, %2 s").arg(outcome.blocks).arg(outcome.seconds, 0, 'f', 2));
        return;
    }
    // A failure leaves the bar where the last progress call put it.
    showResult(kFailText, kFailColor);
    m_reason->setText(QString::fromStdString(outcome.reason));
}

void StationBoardTile::left() {
    showResult(QStringLiteral("Not started"), kBusyColor);
    m_reason->setText(QStringLiteral("The station stopped before its write: nothing was sent."));
}

void StationBoardTile::skipped(const std::string& reason) {
    // A skipped board hides its bar; its tile shows only the skip text and the reason.
    m_progress->hide();
    showResult(kSkipText, kSkipColor);
    m_reason->setText(QString::fromStdString(reason));
}

QString StationBoardTile::resultText() const {
    return m_result->text();
}

QString StationBoardTile::reasonText() const {
    return m_reason->text();
}

} // namespace vk
