#pragma once
// The window's Write: the session's write checks, with the user asked where the session leaves
// the choice to them. A value its bytes cannot carry stops the write with a box naming each such
// field and what its bytes hold; values that fit their bytes but lie outside their range (the
// red fields) go only after a yes to a question that lists them, No being the default. Shown
// fields that hold their format file's defaults, which the board never sent, go only after the
// user chose "Write anyway" (Read first / Write anyway / Cancel, Cancel the default). The checks
// come first: a write they refuse asks nothing.
#include <string>
#include <vector>

namespace vk {

struct WriteStart;
class ExchangeSession;
class MessageSink;
class UserDialogs;
class WindowJob;

class WriteCommand {
public:
    static constexpr const char* kRefusedTitle = "Write refused";
    static constexpr const char* kOutOfRangeTitle = "Write values out of range?";
    static constexpr const char* kDefaultsTitle = "Write defaults?";
    static constexpr const char* kReadFirst = "Read first";
    static constexpr const char* kWriteAnyway = "Write anyway";
    static constexpr const char* kCancel = "Cancel";

    // The write runs as the window's job (`jobs`) on `session`. `boxes` takes the refusal's box
    // (the window's boxes that wait for a tick to end), `dialogs` asks the question.
    WriteCommand(ExchangeSession& session, WindowJob& jobs, MessageSink& boxes,
                 UserDialogs& dialogs)
        : m_session(session), m_jobs(jobs), m_boxes(boxes), m_dialogs(dialogs) {}

    // Starts the write; false when it did not start, and nothing was sent. outcome() says why.
    // `shownDefaults`: the labels of the fields that show the defaults of the format file
    // `formatFile`.
    bool run(const std::vector<std::string>& shownDefaults = {},
             const std::string& formatFile = {});
    // The user chose to read the board first instead.
    bool readFirst() const { return m_readFirst; }
    // Why the write did not start, for the status line; empty once it started.
    const std::string& outcome() const { return m_outcome; }

private:
    // Says why the write was refused (nothing was sent); false.
    bool refuse(const WriteStart& start);

    ExchangeSession& m_session;
    WindowJob& m_jobs;
    MessageSink& m_boxes;
    UserDialogs& m_dialogs;
    std::string m_outcome;
    bool m_readFirst = false;
};

} // namespace vk
