// The main window's connect flow without a window: what each event of Connect, a link and the
// device list tells the window to do, from the states the flow remembers between them.
#include "app/ConnectFlow.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vk {
namespace {

using Link = ConnectionState::Link;
using Effect = ConnectionState::RebuildEffect;
using Controls = ConnectStep::Controls;

// Expected status for a TCP link that was up and is lost with an empty reason. When the flow gets
// a reason such as "Network unreachable", that reason takes the place of the bracketed wording, as
// the case "link fails with a reason of its own" shows.
constexpr const char* kPeerClosed = "Connection lost (the remote host closed the connection): the "
                                    "values stay in the form; connect again to write them.";
// Expected status both for a USB link lost with an empty reason and for a rebuild that reports
// DeviceGone. Rows where a cycle was stopped add one more sentence after it, hence
// std::string(kUnplugged) plus that sentence.
constexpr const char* kUnplugged =
    "Board unplugged: the values stay in the form; connect again to write them.";

// One event the window passes on to the flow.
struct FlowEvent {
    // Kind picks the single ConnectFlow method that pass() calls. For Up, Stopped and
    // FormatChanged, pass() hands back no step of that method, so they answer an empty
    // ConnectStep.
    enum class Kind { Press, Made, Up, Stopped, Lost, Rebuilt, FormatChanged };
    Kind kind;
    // Press: the window shows a link; Made: the format file reads on connect; Lost: the window
    // showed the link as connected; Stopped: the cycle was a write.
    bool flag = false;
    Link link = Link::Tcp;                 // Lost
    std::string reason{};                  // Lost
    Effect effect = Effect::Keep;          // Rebuilt
    std::vector<std::string> unfinished{}; // Stopped
    bool unwritten = false;                // Press: the form holds values not yet written
    std::size_t blocksRead = 0;            // Stopped, a read
    // Stopped, a read: the number of blocks the read set out to fetch. With blocksRead 1 and
    // blocksToRead 3, the expected status reads "1 of 3 blocks read".
    std::size_t blocksToRead = 0;
};

// press(false) stands for Connect and press(true) for DisConnect. In the rows, the first asks for
// connect, and the second asks for clearForm and disconnect.
FlowEvent press(bool connected, bool unwritten = false) {
    return {.kind = FlowEvent::Kind::Press, .flag = connected, .unwritten = unwritten};
}
// made(true) stands for a format file that reads on connect. The expected step carries read only
// while the form holds no values still to be written.
FlowEvent made(bool readOnConnect = false) {
    return {.kind = FlowEvent::Kind::Made, .flag = readOnConnect};
}
FlowEvent up() {
    return {.kind = FlowEvent::Kind::Up};
}
// unfinished holds the pieces that the status joins with "; ". With write true, {"$01 confirmed",
// "$02 not sent"} becomes "Write stopped: $01 confirmed; $02 not sent.".
FlowEvent stopped(bool write, std::vector<std::string> unfinished, std::size_t blocksRead = 0,
                  std::size_t blocksToRead = 0) {
    return {.kind = FlowEvent::Kind::Stopped,
            .flag = write,
            .unfinished = std::move(unfinished),
            .blocksRead = blocksRead,
            .blocksToRead = blocksToRead};
}
// shownConnected travels in flag. The row "link never made, without a reason" pairs false with Usb
// and an empty reason and expects "Cannot connect: no answer.".
FlowEvent lost(Link link, std::string reason, bool shownConnected) {
    return {.kind = FlowEvent::Kind::Lost,
            .flag = shownConnected,
            .link = link,
            .reason = std::move(reason)};
}
// Effect tells the flow what the rebuilt device list meant for the link: Keep, WaitForConnection
// or DeviceGone in the rows.
FlowEvent rebuilt(Effect effect) {
    return {.kind = FlowEvent::Kind::Rebuilt, .effect = effect};
}
// Used after a lost link to check that a new format file drops the values kept for the next
// connect.
FlowEvent formatChanged() {
    return {.kind = FlowEvent::Kind::FormatChanged};
}

// The step the flow answers to `event`; an event that asks nothing of the window answers none.
ConnectStep pass(ConnectFlow& flow, const FlowEvent& event) {
    // Each kind forwards the event's fields to one flow method, in the order that method takes
    // them. The remaining fields of the event are ignored.
    switch (event.kind) {
    case FlowEvent::Kind::Press:
        return flow.connectPressed(event.flag, event.unwritten);
    case FlowEvent::Kind::Made:
        return flow.connectMade(event.flag);
    case FlowEvent::Kind::Up:
        flow.linkUp();
        break;
    // A positional braced list: the write flag, the unfinished pieces, blocks read, then blocks to
    // read.
    case FlowEvent::Kind::Stopped:
        flow.cycleStoppedByLoss(
            {event.flag, event.unfinished, event.blocksRead, event.blocksToRead});
        break;
    case FlowEvent::Kind::Lost:
        return flow.linkLost(event.link, event.reason, event.flag);
    case FlowEvent::Kind::Rebuilt:
        return flow.listRebuilt(event.effect);
    case FlowEvent::Kind::FormatChanged:
        flow.formatChanged();
        break;
    }
    // Kinds that answer nothing fall through to a value-initialised step. This is what the last
    // row expects for a rebuild that keeps a live link.
    return {};
}

// Takes both lists by value, so a shared start such as connected or valuesKept is extended per row
// without being changed. For example, connected (3 events) plus {lost(...)} gives 4 events.
std::vector<FlowEvent> operator+(std::vector<FlowEvent> events, std::vector<FlowEvent> more) {
    events.insert(events.end(), more.begin(), more.end());
    return events;
}

// Each row: the events that lead to the starting state, the event, and what the window does.
TEST(ConnectFlow, TellsTheWindowWhatEachEventDoes) {
    struct Case {
        const char* what;
        std::vector<FlowEvent> start;
        FlowEvent event;
        ConnectStep expected;
    };
    // Connect pressed while not connected, the connect made without a read on connect, then the
    // link up. Most later rows start from this state.
    const std::vector<FlowEvent> connected = {press(false), made(), up()};
    // The peer closed a link that was up: the form keeps the values for the next connect.
    const std::vector<FlowEvent> valuesKept = connected + std::vector{lost(Link::Tcp, "", true)};
    // Rows are independent of their order. A row whose text begins with "..." continues the
    // previous row's story with a longer start.
    const std::vector<Case> cases = {
        // A connect leaves the form as it is: only DisConnect empties it.
        {"connect from the start", {}, press(false), {.connect = true}},
        {"values typed or loaded before a connect stay for Write",
         {press(false, true)},
         made(true),
         {.controls = Controls::ShowLink,
          .status = "Connected: the values in the form are not yet written."}},
        {"connect made",
         {press(false)},
         made(),
         {.controls = Controls::ShowLink, .status = "Connected."}},
        {"connect made with a read on connect",
         {press(false)},
         made(true),
         {.controls = Controls::ShowLink, .status = "Connected.", .read = true}},
        {"disconnect",
         connected,
         press(true),
         {.clearForm = true,
          .disconnect = true,
          .controls = Controls::ShowLink,
          .status = "Disconnected."}},
        {"peer closes a link that was up",
         connected,
         lost(Link::Tcp, "", true),
         {.controls = Controls::NotConnected, .clearCycleMarks = true, .status = kPeerClosed}},
        {"link fails with a reason of its own",
         connected,
         lost(Link::Tcp, "Network unreachable", true),
         {.controls = Controls::NotConnected,
          .clearCycleMarks = true,
          .status = "Connection lost (Network unreachable): the values stay in the form; "
                    "connect again to write them."}},
        {"connect refused before the link came up",
         {press(false), made()},
         lost(Link::Tcp, "Connection refused", true),
         {.controls = Controls::NotConnected, .status = "Cannot connect: Connection refused."}},
        {"link never made, without a reason",
         {press(false)},
         lost(Link::Usb, "", false),
         {.controls = Controls::NotConnected, .status = "Cannot connect: no answer."}},
        {"a link never up leaves nothing to keep",
         {press(false), made(), lost(Link::Tcp, "Connection refused", true)},
         press(false),
         {.connect = true}},
        {"connect keeps the values of a lost link", valuesKept, press(false), {.connect = true}},
        {"... and says they are not yet written, without the read on connect",
         valuesKept + std::vector{press(false)},
         made(true),
         {.controls = Controls::ShowLink,
          .status = "Connected: the values in the form are not yet written."}},
        {"a refused connect keeps them for the next",
         valuesKept + std::vector{press(false), lost(Link::Tcp, "Connection refused", false)},
         press(false),
         {.connect = true}},
        {"the new link took them over once it was up",
         valuesKept + std::vector{press(false), made(), up(), press(true)},
         press(false),
         {.connect = true}},
        {"once the new link is up they are its own",
         valuesKept + std::vector{press(false), made(), up(), rebuilt(Effect::WaitForConnection)},
         press(false),
         {.connect = true}},
        {"a disconnect before the new link came up empties the form",
         valuesKept + std::vector{press(false), made()},
         press(true),
         {.clearForm = true,
          .disconnect = true,
          .controls = Controls::ShowLink,
          .status = "Disconnected."}},
        {"a connect refused after an earlier link was up",
         connected + std::vector{press(true), press(false), made()},
         lost(Link::Tcp, "Connection refused", true),
         {.controls = Controls::NotConnected, .status = "Cannot connect: Connection refused."}},
        {"another format file drops them",
         valuesKept + std::vector{formatChanged()},
         press(false),
         {.connect = true}},
        {"a lost link names the write it stopped",
         connected + std::vector{stopped(true, {"$01 confirmed", "$02 not sent"})},
         lost(Link::Usb, "", true),
         {.controls = Controls::NotConnected,
          .clearCycleMarks = true,
          .status = std::string(kUnplugged) + " Write stopped: $01 confirmed; $02 not sent."}},
        {"... once",
         connected + std::vector{stopped(false, {"1 of 3 blocks read"}), lost(Link::Tcp, "", true),
                                 press(false)},
         lost(Link::Tcp, "Connection refused", false),
         {.controls = Controls::NotConnected, .status = "Cannot connect: Connection refused."}},
        {"USB board gone on a rebuild",
         connected,
         rebuilt(Effect::DeviceGone),
         {.controls = Controls::NotConnected, .clearCycleMarks = true, .status = kUnplugged}},
        {"... naming the read it stopped",
         connected +
             std::vector{stopped(false, {"blocks read: $01", "blocks not read: $02 $03"}, 1, 3)},
         rebuilt(Effect::DeviceGone),
         {.controls = Controls::NotConnected,
          .clearCycleMarks = true,
          .status = std::string(kUnplugged) +
                    " Read stopped: 1 of 3 blocks read (blocks read: $01; blocks not read: $02 "
                    "$03); the form holds a partial read."}},
        {"... keeping the values for the next connect",
         connected + std::vector{rebuilt(Effect::DeviceGone)},
         press(false),
         {.connect = true}},
        {"rebuild while not connected",
         {},
         rebuilt(Effect::WaitForConnection),
         {.controls = Controls::NotConnected}},
        {"rebuild keeping a live link", connected, rebuilt(Effect::Keep), {}},
    };
    for (const Case& c : cases) {
        // One loop checks every row, so each failure is labelled with the row's text.
        SCOPED_TRACE(c.what);
        // A new flow for each row, so the only state the final event sees is what that row's start
        // events build.
        ConnectFlow flow;
        // The steps answered by the start events are dropped. Only the final event's step is
        // checked.
        for (const FlowEvent& event : c.start)
            pass(flow, event);
        const ConnectStep step = pass(flow, c.event);
        // Fields are compared one by one, so a failure names the field. A field the expected step
        // leaves out must keep its default, for example false or an empty status.
        EXPECT_EQ(step.clearForm, c.expected.clearForm);
        EXPECT_EQ(step.disconnect, c.expected.disconnect);
        EXPECT_EQ(step.connect, c.expected.connect);
        EXPECT_EQ(step.controls, c.expected.controls);
        EXPECT_EQ(step.clearCycleMarks, c.expected.clearCycleMarks);
        EXPECT_EQ(step.status, c.expected.status);
        EXPECT_EQ(step.read, c.expected.read);
    }
}

} // namespace
} // namespace vk
