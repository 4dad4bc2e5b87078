#pragma once
// One board on the station view: its product and serial, a bar of the blocks written and then
// read back, and how it ended: a large green PASS, a red FAIL with the reason, or SKIP with why
// the board was left alone.
#include "station/StationBoard.h"

#include <QFrame>

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;

namespace vk {

class StationBoardTile : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* kPassText = "PASS";
    static constexpr const char* kFailText = "FAIL";
    static constexpr const char* kSkipText = "SKIP";

    explicit StationBoardTile(const StationBoardIdentity& identity, QWidget* parent = nullptr);

    // The link is up and its write began.
    void started();
    void progress(int64_t done, int64_t total, bool readingBack);
    void ended(const StationBoardOutcome& outcome);
    // The station ended before its write began: nothing was sent.
    void left();
    // A board plugged in that was not configured; `reason` says why.
    void skipped(const std::string& reason);

    // "PASS", "FAIL", "SKIP", or what the board is doing ("Connecting", "Writing", ...).
    QString resultText() const;
    // FAIL and SKIP: why; PASS: the blocks and the time.
    QString reasonText() const;
    QProgressBar* progressBar() const { return m_progress; }

private:
    void showResult(const QString& text, const char* color);

    QLabel* m_result = nullptr;
    QLabel* m_reason = nullptr;
    QProgressBar* m_progress = nullptr;
};

} // namespace vk
