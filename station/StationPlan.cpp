/*
 * Prepares everything a station needs before touching any board. It loads the format file into the
 * form, stops on its exchange refusal, and reads the snapshot once. It hashes those bytes, loads
 * them into the form and refuses label mismatches. Finally it runs a trial write on a copy of the
 * form. prepare() points the Messages sink at the outcome's lines for the whole check, so boxes
 * raised by loading or the trial write become lines; afterwards they go to the caller's sink.
 */
#include "station/StationPlan.h"

#include "base/FileIdentity.h"
#include "base/IoError.h"
#include "base/NativePath.h"
#include "base/TextFile.h"
#include "device/ExchangeSession.h"
#include "files/SnapshotLabelCheck.h"
#include "format/BlockRequestCheck.h"
#include "format/FormatParser.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSysInfo>

#include <optional>

namespace vk {

std::vector<std::string> stationRecordClashes(const std::string& record,
                                              const std::string& formatFile,
                                              const std::string& snapshot,
                                              const std::string& logPath) {
    // Each of the three files is compared with the record in turn; a record that is the snapshot
    // gives {"the snapshot"}.
    std::vector<std::string> clashes;
    for (const auto& [file, what] :
         {std::pair{&formatFile, "the format file"}, std::pair{&snapshot, "the snapshot"},
          std::pair{&logPath, "the log file"}})
        if (isSameFile(record, *file))
            clashes.push_back(what);
    return clashes;
}

// While prepare() runs, collecting takes precedence over after; with both null, the message is
// dropped.
void StationPlan::Messages::showMessage(const std::string& text, const std::string& title) {
    if (collecting)
        collecting->push_back(text);
    else if (after)
        after->showMessage(text, title);
}

std::string stationUnsentRecordPath(const std::string& logPath) {
    // The UTC time is taken to the second, so two calls within one second name the same file.
    const std::string time = QDateTime::currentDateTimeUtc()
                                 .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
                                 .toStdString();
    return utf8Name(nativePath(logPath).parent_path() /
                    nativePath("record-unsent-" + time + ".jsonl"));
}

std::string stationName(const std::string& given) {
    if (!given.empty())
        return given;
    const std::string host = QSysInfo::machineHostName().toStdString();
    return host.empty() ? "station" : host;
}

// m_messages is declared before m_form, so it exists when the form receives its address here.
StationPlan::StationPlan(MessageSink* messages) : m_form(&m_messages) {
    m_messages.after = messages;
}

StationPlan::Outcome StationPlan::prepare(const std::string& formatFile,
                                          const std::string& snapshot,
                                          const std::string& labelRemedy) {
    Outcome outcome;
    // This is reset right after check() so that later boxes reach the caller's sink and not an
    // outcome already returned.
    m_messages.collecting = &outcome.lines;
    outcome.ready = check(formatFile, snapshot, labelRemedy, outcome.lines);
    m_messages.collecting = nullptr;
    return outcome;
}

bool StationPlan::check(const std::string& formatFile, const std::string& snapshot,
                        const std::string& labelRemedy, std::vector<std::string>& lines) {
    try {
        // A load failure ends the check with its message as the only added line.
        m_form.load(loadFormatFile(formatFile, FormatSettings{}));
    } catch (const IoError& e) {
        lines.push_back(e.what());
        return false;
    }
    for (const std::string& line : formatErrorLines(m_form.model(), formatFile))
        lines.push_back(line);
    if (const auto refusal = exchangeRefusal(m_form.model())) {
        // Only the refusal's first line is kept, prefixed with the format file's path.
        lines.push_back(formatFile + ": " + refusal->substr(0, refusal->find('\n')));
        return false;
    }
    // As the window shows the form right after loading the file: the groups, items and blocks
    // that take part.
    m_form.ShowForm();

    // One read of the file: the record names by their hash the very bytes that were loaded,
    // whatever replaces the file meanwhile.
    std::string bytes;
    try {
        bytes = readFileBytes(snapshot);
    } catch (const IoError& e) {
        lines.push_back(e.what());
        return false;
    }
    // The hash covers the bytes exactly as read, including any byte order mark that the load below
    // strips.
    m_sha256 = QCryptographicHash::hash(
                   QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                   QCryptographicHash::Sha256)
                   .toHex()
                   .toStdString();
    m_loaded = loadSnapshot(m_form, withoutByteOrderMark(bytes));
    if (!m_loaded.ok()) {
        lines.push_back(snapshot + ": " + m_loaded.error);
        return false;
    }
    const std::vector<std::string> refusal =
        labelRefusalLines(snapshot, labelMismatches(m_form, m_loaded), "sent", labelRemedy);
    if (!refusal.empty()) {
        lines.insert(lines.end(), refusal.begin(), refusal.end());
        return false;
    }
    // Every check of a write on a copy, with no board: the sources of the values, the form's
    // own check, the ranges and bytes.
    FormState trial = m_form;
    // The trial runs on a copy, so m_form keeps the snapshot as loaded; its boxes still reach the
    // lines through m_messages.
    ExchangeSession trialSession(trial, &m_messages);
    const WriteStart start = trialSession.write({&m_loaded, nullptr, std::nullopt, false});
    if (!start.started()) {
        // Source problems and conflicts carry the snapshot's path; value problems are added as
        // they are, and the closing line comes last.
        for (const std::string& problem : start.sourceProblems)
            lines.push_back(snapshot + ": " + problem);
        for (const std::string& conflict : start.conflicts)
            lines.push_back(snapshot + ": " + conflict);
        lines.insert(lines.end(), start.valueProblems.begin(), start.valueProblems.end());
        lines.push_back("no board was touched: velmarko write would refuse this snapshot");
        return false;
    }
    // A started trial write is stopped at once, so no session outlives the check.
    trialSession.stop("checked");
    return true;
}

} // namespace vk
