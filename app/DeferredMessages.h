#pragma once
// Boxes raised while a timer tick runs are shown after the tick has returned. A box runs an
// event loop of its own, and the toolkit does not deliver a timer again while its handler is
// still running: a box shown inside the tick would stop the read/write cycle until the user
// closes it.
#include "base/MessageSink.h"

#include <QObject>

#include <string>
#include <utility>
#include <vector>

namespace vk {

class DeferredMessages : public QObject, public MessageSink {
public:
    // `target` shows the boxes and must outlive this object.
    explicit DeferredMessages(MessageSink& target, QObject* parent = nullptr);

    // Outside a tick a box is shown at once; inside one it waits for a queued call, which shows
    // the boxes of that tick in the order they came.
    void showMessage(const std::string& text, const std::string& title) override;

    // Marks the extent of one tick.
    class Tick {
    public:
        explicit Tick(DeferredMessages& messages) : m_messages(messages) { ++m_messages.m_ticks; }
        ~Tick() { --m_messages.m_ticks; }
        Tick(const Tick&) = delete;
        Tick& operator=(const Tick&) = delete;

    private:
        DeferredMessages& m_messages;
    };

private:
    void showWaiting();

    MessageSink& m_target;
    int m_ticks = 0;
    std::vector<std::pair<std::string, std::string>> m_waiting;
};

} // namespace vk
