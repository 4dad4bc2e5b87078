/*
 * Simulates HID devices in memory from the VirtualBoard records given to setBoards. All state sits
 * in one Shared block behind one mutex, held by shared_ptr so open handles keep it alive after the
 * backend is gone. A write passes the request to the board's model and, when the model answers,
 * puts an input report with a ready time on the queue of each open handle of that board. read
 * waits on the condition variable until a report is ready, its deadline passes or the board is
 * unplugged. Dropping a board in setBoards, or reaching its removed_after count, marks it
 * unplugged.
 */
#include "hid/simulated/SimulatedHidBackend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace vk {

namespace {

using Clock = std::chrono::steady_clock;

// Input reports an open handle keeps before the oldest is dropped, as a hidraw node does.
constexpr std::size_t kQueuedReports = 64;

// readyAt carries the answer delay. read looks only at the front, so a report waits behind an
// earlier one even when its own time comes sooner.
struct Report {
    Clock::time_point readyAt;
    std::vector<uint8_t> bytes;
};

// There is one per open handle. The board holds it by weak_ptr, so a closed handle's queue expires
// and is skipped.
struct HandleQueue {
    std::deque<Report> reports;
};

struct BoardState {
    VirtualBoard board;
    bool plugged = true;
    // Counted over all handles of the board, and kept when setBoards replaces the board's
    // settings.
    int64_t reportsRead = 0;
    std::vector<std::weak_ptr<HandleQueue>> queues;
};

} // namespace

struct SimulatedHidBackend::Shared {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<BoardState>> boards; // plugged, in enumeration order
    std::function<void()> onUnplug;
    std::string lastError;

    // Only plugged boards are in the list, so an unplugged board's path is not found.
    std::shared_ptr<BoardState> find(const std::string& path) const {
        for (const auto& state : boards)
            if (state->board.path == path)
                return state;
        return nullptr;
    }
};

namespace {

class SimulatedHidHandle : public HidHandle {
public:
    SimulatedHidHandle(std::shared_ptr<SimulatedHidBackend::Shared> shared,
                       std::shared_ptr<BoardState> state)
        : m_shared(std::move(shared)), m_state(std::move(state)),
          m_queue(std::make_shared<HandleQueue>()) {
        m_state->queues.push_back(m_queue); // the backend's lock is held by open()
    }

    int read(uint8_t* data, std::size_t length, int timeoutMs) override {
        std::unique_lock lock(m_shared->mutex);
        // A timeout of 0 or less returns 0 at once when no report is ready.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (!m_state->plugged)
                return fail("the device has been removed");
            const Clock::time_point now = Clock::now();
            if (!m_queue->reports.empty() && m_queue->reports.front().readyAt <= now) {
                const std::vector<uint8_t> bytes = std::move(m_queue->reports.front().bytes);
                m_queue->reports.pop_front();
                ++m_state->reportsRead;
                // A report longer than the buffer is cut to fit, and the rest is lost.
                const std::size_t count = std::min(length, bytes.size());
                std::memcpy(data, bytes.data(), count);
                return static_cast<int>(count);
            }
            if (now >= deadline)
                return 0;
            Clock::time_point until = deadline;
            if (!m_queue->reports.empty())
                until = std::min(until, m_queue->reports.front().readyAt);
            // Wakes on a notify from write or setBoards, or at the earlier of the deadline and the
            // front report's time. The loop checks again, which also covers spurious wakeups.
            m_shared->changed.wait_until(lock, until);
        }
    }

    int write(const uint8_t* data, std::size_t length) override {
        std::function<void()> onUnplug;
        {
            std::lock_guard lock(m_shared->mutex);
            if (!m_state->plugged)
                return fail("the device has been removed");
            VirtualBoard& board = m_state->board;
            THidData request{};
            // data[0] is the report id and is skipped, so a write of {0, 0x10, 0x20} makes the
            // request {0x10, 0x20, 0, ...}.
            for (std::size_t i = 0; i < kMessageLength && i + 1 < length; ++i)
                request[i] = data[i + 1];
            const BoardReply reply = board.model.handleRequest(request);
            // With removed_after 3, the third request unplugs the board, and that request's answer
            // is never queued.
            if (board.removedAfterRequests > 0 &&
                board.model.requestCount() >= board.removedAfterRequests) {
                unplug(*m_shared, m_state);
                // The callback is copied under the lock and called only after the lock is
                // released, so it runs without the backend's mutex held.
                onUnplug = m_shared->onUnplug;
            } else if (reply.answer) {
                Report report;
                report.readyAt =
                    Clock::now() + std::chrono::milliseconds(board.answerDelayMs + reply.delayMs);
                // The report has the board's input length, with byte 0 left as the 0 report id and
                // the answer starting at byte 1. A negative length counts as 0.
                report.bytes.assign(
                    static_cast<std::size_t>(std::max(board.caps.INPUTREPORTBYTELENGTH, 0)), 0);
                for (std::size_t i = 0; i < kMessageLength && i + 1 < report.bytes.size(); ++i)
                    report.bytes[i + 1] = (*reply.answer)[i];
                for (const std::weak_ptr<HandleQueue>& weak : m_state->queues)
                    if (const std::shared_ptr<HandleQueue> queue = weak.lock()) {
                        queue->reports.push_back(report);
                        if (queue->reports.size() > kQueuedReports)
                            queue->reports.pop_front();
                    }
            }
        }
        m_shared->changed.notify_all();
        if (onUnplug)
            onUnplug();
        // The whole length is reported as written, however many bytes the request used.
        return static_cast<int>(length);
    }

    int attributes(uint16_t& vendorId, uint16_t& productId) override {
        std::lock_guard lock(m_shared->mutex);
        if (!m_state->plugged)
            return fail("the device has been removed");
        vendorId = m_state->board.vendorId;
        productId = m_state->board.productId;
        return 0;
    }

    int productString(std::string& text) override {
        std::lock_guard lock(m_shared->mutex);
        text.clear();
        if (!m_state->plugged)
            return fail("the device has been removed");
        if (m_state->board.product.empty())
            return fail("the device has no product string");
        text = m_state->board.product;
        return 0;
    }

    int serialNumberString(std::string& text) override {
        std::lock_guard lock(m_shared->mutex);
        text.clear();
        if (!m_state->plugged)
            return fail("the device has been removed");
        if (!m_state->board.hasSerial)
            return fail("the device has no serial number");
        text = m_state->board.serial;
        return 0;
    }

    int capabilities(HidCaps& caps) override {
        std::lock_guard lock(m_shared->mutex);
        // Answers even after the board has been unplugged.
        caps = m_state->board.caps;
        return 0;
    }

    std::string lastError() const override { return m_lastError; }

    static void unplug(SimulatedHidBackend::Shared& shared,
                       const std::shared_ptr<BoardState>& state) {
        // Handles keep the state, so they see plugged set to false. The board leaves the list, so
        // enumerate and open no longer find it.
        state->plugged = false;
        std::erase(shared.boards, state);
    }

private:
    int fail(const char* reason) {
        m_lastError = reason;
        return -1;
    }

    std::shared_ptr<SimulatedHidBackend::Shared> m_shared;
    std::shared_ptr<BoardState> m_state;
    std::shared_ptr<HandleQueue> m_queue;
    std::string m_lastError;
};

} // namespace

SimulatedHidBackend::SimulatedHidBackend() : m_shared(std::make_shared<Shared>()) {}

SimulatedHidBackend::~SimulatedHidBackend() {
    std::lock_guard lock(m_shared->mutex);
    // Cleared under the lock, so a handle that outlives the backend finds no callback to call.
    m_shared->onUnplug = nullptr;
}

// Boards are matched by path. A known board keeps its model, request count, read count and
// handles, and takes the rest of its new settings. The new list's order becomes the enumeration
// order. A board that was dropped and then comes back gets a fresh state, so its old handles stay
// unplugged.
void SimulatedHidBackend::setBoards(std::vector<VirtualBoard> boards) {
    {
        std::lock_guard lock(m_shared->mutex);
        std::vector<std::shared_ptr<BoardState>> plugged;
        for (VirtualBoard& board : boards) {
            std::shared_ptr<BoardState> state = m_shared->find(board.path);
            if (state) {
                // Still plugged: the blocks, the request count and the handles stay.
                BoardModel model = std::move(state->board.model);
                state->board = std::move(board);
                state->board.model = std::move(model);
            } else {
                state = std::make_shared<BoardState>();
                state->board = std::move(board);
            }
            plugged.push_back(std::move(state));
        }
        // Boards missing from the new list are marked unplugged, and their handles keep the state.
        for (const std::shared_ptr<BoardState>& state : m_shared->boards)
            if (std::find(plugged.begin(), plugged.end(), state) == plugged.end())
                state->plugged = false;
        m_shared->boards = std::move(plugged);
    }
    // Wakes waiting reads, so those on unplugged boards return with an error.
    m_shared->changed.notify_all();
}

void SimulatedHidBackend::setUnplugCallback(std::function<void()> callback) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->onUnplug = std::move(callback);
}

int64_t SimulatedHidBackend::reportsRead(const std::string& path) const {
    std::lock_guard lock(m_shared->mutex);
    const std::shared_ptr<BoardState> state = m_shared->find(path);
    // Returns 0 for a path that is unknown or no longer plugged.
    return state ? state->reportsRead : 0;
}

BoardModel::TBlock SimulatedHidBackend::block(const std::string& path, int32_t number) const {
    std::lock_guard lock(m_shared->mutex);
    const std::shared_ptr<BoardState> state = m_shared->find(path);
    return state ? state->board.model.block(number) : BoardModel::TBlock{};
}

int SimulatedHidBackend::enumerate(std::vector<HidDeviceInfo>& devices) {
    std::lock_guard lock(m_shared->mutex);
    devices.clear();
    for (const auto& state : m_shared->boards) {
        const VirtualBoard& board = state->board;
        // A board with the no_serial fault lists an empty serial.
        devices.push_back({board.path, board.vendorId, board.productId, board.product,
                           board.hasSerial ? board.serial : std::string(), board.caps});
    }
    return static_cast<int>(devices.size());
}

std::unique_ptr<HidHandle> SimulatedHidBackend::open(const std::string& path) {
    std::lock_guard lock(m_shared->mutex);
    const std::shared_ptr<BoardState> state = m_shared->find(path);
    if (!state) {
        // Open errors go to the shared lastError, which is read under the same lock.
        m_shared->lastError = "no such device: " + path;
        return nullptr;
    }
    if (state->board.refusesOpen) {
        m_shared->lastError = "the device refuses to be opened: " + path;
        return nullptr;
    }
    return std::make_unique<SimulatedHidHandle>(m_shared, state);
}

std::string SimulatedHidBackend::lastError() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->lastError;
}

} // namespace vk
