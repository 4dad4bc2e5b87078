// The reading thread: one report at a time, at most nine bytes handed on, none after GOAWAY.
#include "hid/THidThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using vk::THidData;
using Bytes = std::vector<uint8_t>;

// A device that gives the scripted reports, then waits; -1 once it is told it has gone.
class ScriptedHandle : public vk::HidHandle {
public:
    // Shared by the test and the handle under one mutex: the test queues reports or marks the
    // device gone, and read records the buffer length it was given.
    struct Script {
        std::mutex mutex;
        std::deque<Bytes> reports;
        bool gone = false;
        std::size_t lastLength = 0;
    };
    explicit ScriptedHandle(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    // Each call serves one queued report cut to the buffer length, returns -1 once the device is
    // gone, and otherwise sleeps at most 5 ms and returns 0, like a read that timed out.
    int read(uint8_t* data, std::size_t length, int timeoutMs) override {
        {
            std::lock_guard lock(m_script->mutex);
            m_script->lastLength = length;
            if (m_script->gone)
                return -1;
            if (!m_script->reports.empty()) {
                const Bytes report = m_script->reports.front();
                m_script->reports.pop_front();
                const std::size_t count = std::min(length, report.size());
                std::copy_n(report.begin(), count, data);
                return static_cast<int>(count);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5)));
        return 0;
    }
    // Writes report every byte as taken; every query fails with -1.
    int write(const uint8_t*, std::size_t length) override { return static_cast<int>(length); }
    int attributes(uint16_t&, uint16_t&) override { return -1; }
    int productString(std::string&) override { return -1; }
    int serialNumberString(std::string&) override { return -1; }
    int capabilities(vk::HidCaps&) override { return -1; }
    std::string lastError() const override { return "scripted"; }

private:
    std::shared_ptr<Script> m_script;
};

struct Delivery {
    uint8_t reportId;
    THidData data;
};

// Runs a thread over a scripted device and plays the GUI thread's part.
class ThreadHarness {
public:
    // The thread gets the scripted handle, the report size and two callbacks: one records a
    // delivery when DOONHIDDATA runs, the other counts the wakes the tests wait for before calling
    // DOONHIDDATA.
    explicit ThreadHarness(int32_t dataSize)
        : script(std::make_shared<ScriptedHandle::Script>()),
          thread(
              std::make_unique<ScriptedHandle>(script), dataSize,
              [this](uint8_t id, const THidData& data) {
                  delivered.push_back({id, data});
              },
              [this] { ++wakes; }) {}

    void add(Bytes report) {
        std::lock_guard lock(script->mutex);
        script->reports.push_back(std::move(report));
    }

    // Waits for the thread's n-th wake; false when it never comes (bounds a broken test).
    bool waitForWake(int n) {
        for (int i = 0; i < 5000 && wakes < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return wakes >= n;
    }

    std::shared_ptr<ScriptedHandle::Script> script;
    std::vector<Delivery> delivered;
    // Atomic because the reading thread increments it while the test thread polls it.
    std::atomic<int> wakes{0};
    // Declared last, so it is built after, and destroyed before, the script and the delivery list
    // its callbacks use.
    vk::THidThread thread;
};

TEST(THidThread, ReadsWholeReportsAndHandsOnNineBytes) {
    // Report lengths of exactly nine bytes, one more than that, and 64; the first byte is the
    // report id 7 and the rest count up from 0x11.
    for (const std::size_t length : {std::size_t(9), std::size_t(10), std::size_t(64)}) {
        SCOPED_TRACE(length);
        ThreadHarness harness(static_cast<int32_t>(length));
        Bytes report(length);
        for (std::size_t i = 0; i < length; ++i)
            report[i] = static_cast<uint8_t>(i == 0 ? 7 : 0x10 + i);
        harness.add(report);
        harness.add(report);
        harness.thread.start();
        // A report waits for the test's DOONHIDDATA before the thread takes the next one, so wakes
        // and deliveries alternate.
        for (int n = 1; n <= 2; ++n) {
            ASSERT_TRUE(harness.waitForWake(n));
            harness.thread.DOONHIDDATA();
        }
        harness.thread.stop();
        EXPECT_EQ(harness.script->lastLength, length); // the buffer is the report's length
        ASSERT_EQ(harness.delivered.size(), 2u);
        // The expected message is the bytes after the id, from 0x11 upward, filling the nine-byte
        // THidData only as far as the report reaches; a 9-byte report has only eight bytes after
        // its id, so the last byte stays 0.
        THidData expected{};
        for (std::size_t i = 0; i < expected.size() && i + 1 < length; ++i)
            expected[i] = static_cast<uint8_t>(0x11 + i);
        EXPECT_EQ(harness.delivered[0].reportId, 7);
        EXPECT_EQ(harness.delivered[0].data, expected);
    }
}

TEST(THidThread, NoReportAfterGoAway) {
    ThreadHarness harness(9);
    harness.add({0, 1, 2, 3, 4, 5, 6, 7, 8});
    harness.thread.start();
    ASSERT_TRUE(harness.waitForWake(1)); // the report waits for the GUI thread
    // With GOAWAY called before DOONHIDDATA, the waiting report is dropped rather than handed on.
    harness.thread.GOAWAY();
    harness.thread.DOONHIDDATA();
    harness.thread.stop();
    EXPECT_TRUE(harness.delivered.empty());
}

TEST(THidThread, StopEndsAThreadThatWaitsForAReport) {
    ThreadHarness harness(9);
    harness.thread.start();
    harness.thread.stop(); // no report ever comes: the read's time-out lets it end
    EXPECT_FALSE(harness.thread.running());
}

TEST(THidThread, EndsByItselfWhenTheDeviceGoes) {
    ThreadHarness harness(9);
    harness.thread.start();
    {
        std::lock_guard lock(harness.script->mutex);
        // Set under the mutex because the reading thread checks the flag inside read.
        harness.script->gone = true;
    }
    for (int i = 0; i < 5000 && harness.thread.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(harness.thread.running());
    // A delivery call after the thread has ended on its own hands on nothing.
    harness.thread.DOONHIDDATA();
    EXPECT_TRUE(harness.delivered.empty());
}

} // namespace
