#pragma once
// The exchange session: the one place that drives a board. It owns the device list's USB boards,
// the connection owner and the tick timer, runs the read/write cycle over the form it is given,
// and is what the window, velmarko and the benches connect, read, write and verify through, so
// that a rule that protects a board holds in every front end:
// - a USB connect checks the board (a bootloader or another vendor's device is refused);
// - each tick of the timer moves the cycle; the answer-driven cycle sends each request as soon as
//   the answer before it is in, and one without an answer again once it has waited as long as
//   the link's round trips ask (ExchangeCycle::answerWaitMs), never longer than one tick;
// - the answers of the link go to the cycle;
// - a write sends nothing unless every value comes from its source and fits its range and its
//   bytes (unless forced);
// - verify reads the board and compares it field by field with the values meant;
// - a lost link ends the running cycle at once, and finished() names what was done and what not.
// All of it on the GUI thread.
#include "device/ConnectionManager.h"
#include "device/ConnectionState.h"
#include "device/DeviceList.h"
#include "device/ExchangeResult.h"
#include "device/UsbBoards.h"
#include "device/WriteStart.h"
#include "exchange/BlockTraffic.h"
#include "exchange/Cycle.h"
#include "exchange/CycleStatus.h"
#include "exchange/HidData.h"
#include "exchange/Messages.h"
#include "files/Snapshot.h"
#include "files/SnapshotCompare.h"
#include "format/FormState.h"
#include "hid/HidPlatform.h"
#include "params/EnvironmentLookup.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vk {

class MessageSink;

struct ExchangeSessionSettings {
    // The tick timer's object name ("Timer1" in the window), type and first interval in ms.
    QString tickTimerName = QStringLiteral("ticks");
    Qt::TimerType tickTimerType = Qt::PreciseTimer;
    int tickIntervalMs = 100;
    // Makes the USB HID platform on the first use of USB (a scan, a USB connect, usbBoards());
    // none: makeHidPlatform(), the one the process environment selects. A session that only
    // talks TCP never makes one.
    std::function<HidPlatform()> hidPlatform;
};

// Makes the USB HID platform that `env` selects: the virtual boards of the file that
// VELMARKO_HID_SIM names there, else the machine's own devices.
std::function<HidPlatform()> hidPlatformSelectedBy(EnvironmentLookup env);

// Why a read, write or verify asked for once the session's link was closed or lost starts
// nothing: a cycle without a link would only send requests into nothing until it gives every
// block up. (Before the first connect a cycle may start: it waits for that link, as velmarko's
// write checked before it connects.)
inline constexpr const char* kNotConnectedText =
    "Not connected: press Connect first. Nothing was sent.";

class ExchangeSession : public QObject {
    Q_OBJECT
public:
    // A step of the cycle that the session takes on its own, for setStepScope().
    // LinkUp: the link came up, and what waited for it (a job's first cycle) starts.
    enum class Step { Tick, Answer, LinkUp };
    enum class Connect {
        Connected,   // shown as connected; linkUp() or linkLost() follows from the event loop
        Failed,      // the link failed at once; linkLost() follows from the event loop
        NotTheBoard, // a USB device that is not the board running its application: closed
    };

    // `form` must outlive the session. `messages` (may be null) takes the boxes of the cycle,
    // of the board check and of the USB device ("USB Error").
    ExchangeSession(FormState& form, MessageSink* messages, ExchangeSessionSettings settings = {},
                    QObject* parent = nullptr);
    ~ExchangeSession() override;

    // --- The board's links

    // The HID components, made on first use. Their platformError() says why USB works only in
    // part.
    UsbBoards& usbBoards();
    // A fresh scan: the device list as the window shows it with these "!V" and "!P" ids.
    DeviceList scanDevices(int32_t VELMARKODEV, int32_t VELMARKOPROD);
    // The connection owner's rule for a rebuild of the device list. A USB board gone ends a
    // running cycle as a lost link does.
    ConnectionState::RebuildEffect onListRebuild();

    // Connects to a TCP board or bridge; the previous link is closed first.
    Connect connectTcp(const QString& host, int32_t port);
    // Connects over a link made elsewhere, shown as `kind` without ids (a TCP link, or a
    // stand-in for one); the previous link is closed first.
    Connect connectLink(std::unique_ptr<Transport> link,
                        ConnectionState::Link kind = ConnectionState::Link::Tcp);
    // Opens the USB board of a device list entry and checks it: a bootloader or another
    // vendor's device is closed again, and kNotTheBoardText goes to the messages in a box
    // titled kNotTheBoardTitle. A device that cannot be opened is reported by linkLost().
    Connect connectUsb(const UsbDeviceEntry& entry);
    // The user's disconnect: the link is closed without a report; a running cycle is stopped.
    void disconnect();

    const ConnectionState& state() const { return m_connection.state(); }
    bool connected() const { return m_connection.connected(); }
    // True while a USB link is shown as connected and its device is still open.
    bool usbDeviceConnected() const { return m_connection.usbDeviceConnected(); }
    // A link was asked for (a connect) and is not connected now: closed by the user, lost, or
    // never made. No cycle starts then.
    bool linkGone() const { return m_linkAsked && !connected(); }
    // The link connected last is up: a TCP connection was made; a USB board shown as connected
    // was opened and checked already.
    bool linkIsUp() const {
        return connected() && (m_linkWasUp || m_connection.link() == ConnectionState::Link::Usb);
    }
    const ConnectionManager& connection() const { return m_connection; }
    // The link alone, for a bench that times its round trips without a cycle. Front ends connect,
    // disconnect and send through the session's own calls.
    ConnectionManager& linkForMeasurement() { return m_connection; }

    // --- The pace

    QTimer& tickTimer() { return m_ticks; }
    // The tick interval in ms, kSmallestTickMs at least (a "!T0" runs at that); a running timer
    // goes on at the new interval.
    void setTickInterval(int milliseconds);
    // Starts the tick timer; a running answer-driven cycle takes its
    // next step at once when the timer was stopped (one that only starts again, at a new
    // interval, leaves the request on its way to its wait).
    void startTicks();
    void stopTicks();
    // The answer-driven cycle (ExchangeCycle::setFast): each request goes out as soon as the
    // answer before it is in, a cycle started sends its first request at once, and a request
    // without an answer goes out again after the cycle's answerWaitMs() at the tick interval.
    void setFast(bool fast) { m_cycle.setFast(fast); }
    bool fast() const { return m_cycle.fast(); }

    // --- The cycles. One runs at a time: while a cycle started here has not reported finished(),
    // read(), write(), verify(), verifyWrite() and readBlockBytes() start nothing and change
    // nothing (write() says Busy); the running one goes on to its end. finished() comes once,
    // for the cycle that ends, and a handler of it may start the next.

    // Reads every shown block (ExchangeCycle::startRead). False, with nothing started and the
    // form as it was, when the link was closed or lost (linkGone(); no box: the caller says
    // kNotConnectedText) or the format file is refused (said in a box); a running cycle then
    // goes on.
    bool read();
    // Checks and starts a write: a link not gone (linkGone()), the sources (with `request.source`),
    // the cycle's own check, the values' ranges and bytes (unless forced; a value outside its
    // range passes with `request.outOfRangeAllowed`, one beyond its bytes never), in this order;
    // the first that fails refuses the write and nothing is sent.
    WriteStart write(const WriteRequest& request = {});
    // Reads every shown block and compares the board's values with `expected` (the items
    // `given` marks); finished() carries the differences. False as for read().
    bool verify(const FormState& expected, const std::vector<bool>& given);
    // verify() against the values the last write was meant to put: the form as it stood when
    // that write started, whatever came into the form since; after a partial write also each
    // block's bytes against those the board confirmed.
    bool verifyWrite();
    // Reads the bytes of `blocks` alone (ExchangeCycle::readBlockBytes); false when none is in
    // the form or the link is gone.
    bool readBlockBytes(const std::vector<int32_t>& blocks);
    // One tick of the automatic read (ExchangeCycle::autoReadTick), while a USB board is
    // connected; a read it starts ends in finished() as any other.
    void autoReadTick();
    // Ends the running cycle where it stands; finished() reports it Stopped with `reason`.
    void stop(const std::string& reason);
    // A cycle started through the session has not yet reported finished().
    bool running() const { return m_active; }

    // Writes each log line; it may throw IoError, which the cycle reports once per cycle in a
    // box. None: lines go nowhere.
    void setLogWriter(std::function<void(const std::string&)> writer) {
        m_logWriter = std::move(writer);
    }
    // Runs each step the session takes on its own (a tick, an answer, a link up), with finished()
    // when it ends the cycle, inside `scope`: the caller's scope runs `step` once. None: steps run
    // plainly.
    void setStepScope(std::function<void(Step, const std::function<void()>& step)> scope) {
        m_stepScope = std::move(scope);
    }

    // What the connection does to the exchange controls on connect, disconnect or a lost device
    // (ExchangeCycle::resetControls); a running cycle goes on.
    void resetControls(bool buttonsEnabled) { m_cycle.resetControls(buttonsEnabled); }

    FormState& form() { return m_form; }
    const ExchangeCycle& cycle() const { return m_cycle; }
    // What went over the wire per block since the last clear(), for the wire view and a partial
    // write's plan.
    BlockTraffic& traffic() { return m_traffic; }

signals:
    // The link connected last is up.
    void linkUp();
    // The link failed or was lost (ConnectionManager::linkLost), after a running cycle that it
    // ends at once has reported finished().
    void linkLost(vk::ConnectionState::Link kind, QString reason, bool wasShownConnected);
    // The number of HID devices changed: the device list wants a rebuild.
    void deviceChange();
    // The cycle's status changed (ExchangeCycle's statusChanged hook).
    void statusChanged(const vk::CycleStatus& status);
    // One line of the cycle's log, before it is written.
    void logged(const std::string& line);
    // One request sent, answer evaluated or block given up, once it is in traffic().
    void trafficRecorded(const vk::BlockTrafficEvent& event);
    // A cycle started through the session ended; a handler may start the next one.
    void finished(const vk::ExchangeResult& result);

private:
    CycleHooks cycleHooks();
    void sendRequest(const THidData& message);
    void onLinkLost(ConnectionState::Link kind, const QString& reason, bool wasShownConnected);
    // A new link: nothing of the previous one counts.
    void newLink();
    // The link is gone: a running cycle evaluates what came in and ends at its next request.
    void lost(ConnectionState::Link kind, const std::string& reason);
    // Runs `body` as one step, inside the caller's scope, and ends the cycle when it is done.
    void step(Step kind, const std::function<void()>& body);
    void tick();
    void settle();
    void began(ExchangeResult::Kind kind);
    bool startVerify(const FormState& expected, const std::vector<bool>& given,
                     std::map<int32_t, THidData> bytesMeant);
    void finish(ExchangeResult::End end, const std::string& reason);
    // A copy of `form` for comparing alone, followed by no view, listener or box.
    static std::unique_ptr<FormState> detachedCopy(const FormState& form);

    FormState& m_form;
    MessageSink* m_messages;
    ExchangeSessionSettings m_settings;
    // Declared before the connection owner, which is destroyed first: a USB link uses the
    // device component of the boards.
    std::unique_ptr<UsbBoards> m_usb;
    ConnectionManager m_connection;
    ExchangeCycle m_cycle;
    BlockTraffic m_traffic;
    BlockTraffic m_verifyTraffic; // what the read of a verify alone took in
    QTimer m_ticks;
    // The answer-driven cycle: the end of a request's wait for its answer when it is shorter
    // than a tick (the tick timer, restarted by each request, ends a wait of one tick).
    QTimer m_answerWait;
    int m_tickIntervalMs = kSmallestTickMs;
    std::function<void(const std::string&)> m_logWriter;
    std::function<void(Step, const std::function<void()>&)> m_stepScope;

    bool m_active = false; // a cycle started here has not reported finished()
    ExchangeResult::Kind m_kind = ExchangeResult::Kind::Read;
    bool m_linkAsked = false; // a connect was made (linkGone())
    bool m_linkWasUp = false; // the link connected last came up
    bool m_lost = false;      // ... and went since
    ConnectionState::Link m_lostKind = ConnectionState::Link::None;
    std::string m_lostReason;
    bool m_endForLoss = false;         // the cycle asked for the lost link: it ends after the step
    std::size_t m_sentBeforeLoss = 0;  // sentBlocks() after the last request that went out
    std::optional<int32_t> m_keptBack; // the block whose first request the lost link kept back
    bool m_lastWritePartial = false;
    // The last write: the form as it stood when it started (the values meant) and the blocks it
    // was to send.
    std::unique_ptr<FormState> m_written;
    std::vector<int32_t> m_writePlan;
    std::unique_ptr<FormState> m_expected; // verify: the values meant
    std::vector<bool> m_expectedGiven;
    std::map<int32_t, THidData> m_bytesMeant; // verify after a partial write
};

} // namespace vk
