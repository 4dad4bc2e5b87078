#pragma once
// A link for the session's and the jobs' tests: it records each request sent while it is open
// and answers as a board does, at once from the event loop or when the test says so.
#include "exchange/HidData.h"
#include "link/Transport.h"

#include <QMetaObject>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace vk::test {

// A link that records each request sent while it is open and answers as the board does: a read
// with the block's six bytes, a write confirmed with the same message.
class FakeLink : public vk::Transport {
public:
    bool refuses = false;   // open() fails
    bool autoAnswer = true; // each request is answered from the event loop
    std::vector<vk::THidData> requests;
    std::map<int, std::array<uint8_t, 6>> memory;
    std::set<int> silent;    // blocks whose requests get no answer
    bool keepsWrites = true; // false: a write is confirmed and not kept
    // The board's end of the link goes when this many requests were sent (never at 0).
    std::size_t closesAfter = 0;

    void open() override {
        m_open = !refuses;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_open)
                    emit connected();
                else
                    emit errorOccurred(QStringLiteral("Connection refused"));
            },
            Qt::QueuedConnection);
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void send(const vk::THidData& message) override {
        if (!m_open)
            return;
        requests.push_back(message);
        if (closesAfter != 0 && requests.size() >= closesAfter) {
            QMetaObject::invokeMethod(
                this, [this] { peerCloses(); }, Qt::QueuedConnection);
            return;
        }
        if (autoAnswer && silent.count(message[7] & 0x7F) == 0)
            QMetaObject::invokeMethod(
                this,
                [this, message] {
                    if (m_open)
                        emit received(answerTo(message));
                },
                Qt::QueuedConnection);
    }

    // The board answers request `index` now.
    void answer(std::size_t index) { emit received(answerTo(requests.at(index))); }
    // The board's end of the link goes.
    void peerCloses() {
        m_open = false;
        emit disconnected();
    }

private:
    vk::THidData answerTo(const vk::THidData& request) {
        vk::THidData answer = request;
        answer[8] = 0;
        std::array<uint8_t, 6>& bytes = memory[request[7] & 0x7F];
        for (std::size_t b = 0; b < 6; ++b) {
            if (request[7] & 0x80)
                answer[b + 1] = bytes[b];
            else if (keepsWrites)
                bytes[b] = request[b + 1];
        }
        return answer;
    }

    bool m_open = false;
};

} // namespace vk::test
