#pragma once
// What every board of a station gets, loaded and checked once before any board is touched: the
// format file's form, the snapshot read once (the record names these very bytes by their
// SHA-256) and loaded into it, the refusal of lines that name other settings than the form has
// at their places, and every check of a write run on a copy with no board. What a write would
// refuse stops the station. The command line and the window's station view run the same checks.
#include "base/MessageSink.h"
#include "files/Snapshot.h"
#include "format/FormState.h"

#include <string>
#include <vector>

namespace vk {

// The record is appended to: it must be none of the files the station reads or logs to.
// Returns which of them `record` is, in this order: "the format file", "the snapshot", "the log
// file" (compared as files, through any link or spelling); empty when it is none of them.
std::vector<std::string> stationRecordClashes(const std::string& record,
                                              const std::string& formatFile,
                                              const std::string& snapshot,
                                              const std::string& logPath);

// The file that takes the record's entries a station could not send: beside the log, named by
// the time of the start ("record-unsent-20261217T080102Z.jsonl").
std::string stationUnsentRecordPath(const std::string& logPath);

// The station's name in the record: `given`, else the host's name, else "station".
std::string stationName(const std::string& given = {});

class StationPlan {
public:
    struct Outcome {
        bool ready = false;             // the station may run
        std::vector<std::string> lines; // what to tell, in order, each without a line end
    };

    // Once prepare() has returned, the boxes of the form go to `messages` (may be null).
    explicit StationPlan(MessageSink* messages = nullptr);
    StationPlan(const StationPlan&) = delete;
    StationPlan& operator=(const StationPlan&) = delete;

    // Loads `formatFile` and `snapshot` and runs the checks. The lines hold the format file's
    // issues, the boxes raised meanwhile and each problem; `labelRemedy` ends the refusal of
    // lines that name other settings (what the user may do instead). Call it once.
    Outcome prepare(const std::string& formatFile, const std::string& snapshot,
                    const std::string& labelRemedy);

    // The form with the snapshot loaded, as checked; valid once prepare() said ready.
    const FormState& form() const { return m_form; }
    const SnapshotLoadResult& loaded() const { return m_loaded; }
    // Of the snapshot's bytes as read, lower-case hexadecimal.
    const std::string& sha256() const { return m_sha256; }

private:
    // The boxes: into the lines while prepare() runs, then to the caller's sink.
    class Messages : public MessageSink {
    public:
        void showMessage(const std::string& text, const std::string& title) override;
        std::vector<std::string>* collecting = nullptr;
        MessageSink* after = nullptr;
    };

    bool check(const std::string& formatFile, const std::string& snapshot,
               const std::string& labelRemedy, std::vector<std::string>& lines);

    Messages m_messages;
    FormState m_form;
    SnapshotLoadResult m_loaded;
    std::string m_sha256;
};

} // namespace vk
