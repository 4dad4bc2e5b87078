#pragma once
// The read/write cycle: walks the blocks of the form one after the other, one request in
// flight, moved by tick() every interval of Timer1 and fed by HandleData() with the board's
// answers. A block that answers costs two ticks, a skipped block one, a silent block
// 2 x (REC_REPEAT + 2). All calls come from one thread; nothing here blocks or waits.
#include "base/MessageSink.h"
#include "exchange/BlockTraffic.h"
#include "exchange/CycleStatus.h"
#include "exchange/HidData.h"
#include "exchange/Messages.h"
#include "exchange/RoundTripEstimate.h"
#include "format/FormState.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// How the cycle talks out. Empty hooks are skipped.
struct CycleHooks {
    // Hands bytes 0..7 of a request to the transport of the moment; a lost request shows up as
    // a missing answer, so the result is not looked at.
    std::function<void(const THidData&)> send_data;
    // Appends one line to the log; may throw IoError.
    std::function<void(const std::string&)> LOG;
    // Called after an operation that changed the status (see CycleStatus::hideEndpoint).
    std::function<void(const CycleStatus&)> statusChanged;
};

// The shortest tick every front end runs the cycle at: a format file's "!T" of 0 or less (which
// would fire a timer without pause, or stop it for good) gives this.
inline constexpr int kSmallestTickMs = 1;

// The longest a cycle over the blocks of `form` can take, in milliseconds, when no block answers:
// each block asked REC_REPEAT + 2 times, two ticks a request, and a read going over every block
// once more; plus the tick that ends it. Never overflows (a large result stays large).
double worstCaseCycleMs(const FormState& form);

class ExchangeCycle {
public:
    // `form` and `messages` must outlive the cycle; `messages` may be null (boxes are dropped).
    ExchangeCycle(FormState& form, CycleHooks hooks, MessageSink* messages = nullptr);

    // Both commands first refuse a format file whose requests the board would take for
    // something else (exchangeRefusal): they show why in a box titled "Error", send nothing
    // and leave the form and a running cycle as they are.
    // Read command: clears marks and shown values, starts (or restarts) a read at block 1. A
    // read that a selector change left with shown items without a value (their group came to
    // show after their block's turn) goes once more over those blocks before it ends. Ends a
    // partial write set on messages().
    void startRead();
    // Write command: when every shown edit field holds a number and every shown list a
    // selection, clears the marks and starts (or restarts) a write at block 1 and returns true;
    // otherwise shows "Not all fields are filled" / "Warning" and returns false. While a partial
    // write is set on messages(), only the named items are checked.
    bool startWrite();
    // The checks of startWrite() alone, with their boxes: false when the format file is refused
    // or a field is not filled; nothing starts and nothing changes either way. The box of a form
    // not filled names each such field, its block and what it holds.
    bool canStartWrite();
    // Where an item's value came from, added to its name in "Not all fields are filled" (say
    // ", snapshot line 3"); none: nothing is added.
    void setValueOrigin(std::function<std::string(size_t item)> origin) {
        m_valueOrigin = std::move(origin);
    }
    // Ends the running cycle where it stands, as its last step would: nothing more is sent, an
    // answer not yet evaluated is dropped, Read and Write are enabled, L_Msg is hidden and the
    // form enabled. What the cycle did so far (sent, answered and given-up blocks, the items
    // read) stays as it is. Nothing when no cycle runs.
    void stop();
    // A read of the bytes of `blocks` alone, as the board holds them, whether or not the form
    // shows them: each is asked once in the order of the blocks (retries and give-ups as in a
    // read), its answer goes to the traffic observer, and no value of the form changes (none
    // is emptied, none put in). Blocks the form does not hold are left out. Returns false, with
    // nothing started, when none is left.
    bool readBlockBytes(const std::vector<int32_t>& blocks);
    // One tick of Timer1: sends the current block's request, or evaluates its answer.
    void tick();
    // The answer-driven cycle (off by default): an answer is evaluated as soon as it comes and,
    // when it belongs to the block, the next request goes out at once instead of on the next
    // tick. The driver calls tick() once the request sent last has waited answerWaitMs() for its
    // answer (restarting its timers whenever send_data is called); a tick that finds it
    // unanswered counts it as the tick-driven cycle does and sends it again at once, or gives
    // the block up after the same number of requests, with the same marks and log lines. An
    // answer of the block to an earlier request of it counts as well as one to the last; the
    // answers to the other requests of a block already taken are dropped unseen while the next
    // block is awaited. Takes effect from the next answer or tick.
    void setFast(bool fast) { m_fast = fast; }
    // Called with each request sent, answer evaluated and block given up, and its log line.
    void setTrafficObserver(std::function<void(const BlockTrafficEvent&)> observer) {
        m_traffic = std::move(observer);
    }
    bool fast() const { return m_fast; }
    // The answer-driven cycle: how long the request just sent waits for its answer before
    // tick() is due, in whole ms: the round trips' resend wait (RoundTripEstimate, at most
    // `tickMs`), and one whole tick for a block's last request, whose missing answer gives the
    // block up. So an answer that comes within a tick of any request of its block is taken, as
    // the tick-driven cycle takes one that comes within a tick of its request.
    int answerWaitMs(int tickMs) const;
    // The round trips of the link measured by the answer-driven cycle: of each request sent
    // once whose answer belonged to its block, from the request to the answer's arrival.
    const RoundTripEstimate& roundTrips() const { return m_roundTrips; }
    // A new link: its round trips are its own.
    void forgetRoundTrips();
    // The clock the answer-driven cycle times its round trips by; none: the steady clock.
    void setClock(std::function<std::chrono::steady_clock::time_point()> clock) {
        m_clock = std::move(clock);
    }
    // One tick of Timer2 (every second): the automatic read every REPEAT_TIME ticks while a USB
    // device is connected. It starts only when no cycle runs; a due read waits for the end.
    void autoReadTick(bool usbConnected);
    // An answer from a transport: stored for the next tick (ExchangeMessages::HandleData); a
    // cycle that already stands beyond its last block ends at once.
    void HandleData(const THidData& data);

    // What the connection handling does to the exchange controls on connect, disconnect or a
    // lost device: both buttons enabled or disabled, L_Msg hidden. A running cycle goes on.
    void resetControls(bool buttonsEnabled);

    const CycleStatus& status() const { return m_status; }
    bool running() const { return m_sendRequest != 0; }
    // Blocks given up (not answered, or not written for a value that is not a number) in the
    // current or last cycle, in order.
    const std::vector<int32_t>& givenUpBlocks() const { return m_givenUp; }
    // Blocks of the current or last read whose answer belonged to the block but gave no shown
    // item a value (for instance an answer that echoes the block without the read flag).
    const std::vector<int32_t>& valuelessBlocks() const { return m_valueless; }
    // Blocks whose request went out at least once in the current or last cycle, and blocks
    // whose answer belonged to them (a confirmation, for a write), each in order, once.
    const std::vector<int32_t>& sentBlocks() const { return m_sent; }
    const std::vector<int32_t>& answeredBlocks() const { return m_answered; }
    // The items that took a value from the board in the current or last read.
    const std::vector<bool>& itemsRead() const { return m_itemsRead; }
    // Blocks of the current or last read with shown items that took no value from the board,
    // though the block was neither given up nor answered without values: their group came to
    // show after the block's turn, and again after the read went over such blocks once more.
    // Empty after a write or a read of block bytes.
    std::vector<int32_t> unreadBlocks() const;
    int32_t timeoutCount() const { return m_timeoutCount; }
    ExchangeMessages& messages() { return m_messages; }

private:
    void start(bool read);
    bool refused();  // the format file's refusal, shown; true when there is one
    bool evaluate(); // the tick that an answer is due on; true when the cycle moved on
    void sendStep(); // the tick that no answer is due on
    void sendNext(); // the answer-driven cycle: the steps until a request is out or the end
    std::chrono::steady_clock::time_point now() const;
    void finishSteps();
    void missingAnswer(int32_t block);
    void giveUp(int32_t block, Mark mark);
    void advance();
    void nextPosition();
    bool startReread(); // true when a read goes over some blocks once more
    void log(const std::string& line);
    void trace(BlockTrafficEvent::Kind kind, int32_t block, const THidData& bytes, bool known,
               const std::string& line);
    void publish(bool hideEndpoint = false);
    size_t blockCount() const { return m_form.model().blocks.size(); }

    FormState& m_form;
    CycleHooks m_hooks;
    MessageSink* m_sink;
    ExchangeMessages m_messages;
    std::function<void(const BlockTrafficEvent&)> m_traffic;
    std::function<std::chrono::steady_clock::time_point()> m_clock;
    std::function<std::string(size_t)> m_valueOrigin;

    uint32_t m_sendRequest = 0; // SEND_REQUEST
    bool m_request = true;      // REQUEST: true read, false write
    bool m_transmitted = false; // TRANSMITTED
    bool m_fast = false;
    // The answer-driven cycle's round trips: requests sent for the current position and when
    // the last went out, when the stored answer came, and the answers still due to requests of
    // the block taken last (their byte 7), which are dropped when they come.
    RoundTripEstimate m_roundTrips;
    int32_t m_blockRequests = 0;
    std::chrono::steady_clock::time_point m_sentAt;
    std::chrono::steady_clock::time_point m_answerAt;
    int32_t m_echoesDue = 0;
    uint8_t m_echoByte = 0;
    uint8_t m_lastRequestByte = 0;           // byte 7 of the request sent last
    bool m_rereading = false;                // a read goes over some blocks once more
    bool m_bytesOnly = false;                // readBlockBytes: no value goes into the form
    std::vector<uint32_t> m_rereadPositions; // their positions in BLOCKIDS, ascending
    int32_t m_timeoutCount = 0;              // TIMEOUT_CNT
    int32_t m_count = 0;                     // COUNT of the automatic read
    Mark m_warnColor = Mark::Yellow;

    CycleStatus m_status;
    CycleStatus m_published;
    std::vector<int32_t> m_givenUp;
    std::vector<int32_t> m_valueless;
    std::vector<int32_t> m_sent;
    std::vector<int32_t> m_answered;
    std::vector<bool> m_itemsRead;
    bool m_logErrorReported = false;              // a failed log line is reported once per cycle
    std::optional<std::string> m_pendingLogError; // shown at the end of the operation
};

} // namespace vk
