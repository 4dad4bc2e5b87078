#include "app/DeferredMessages.h"

#include <QMetaObject>

namespace vk {

DeferredMessages::DeferredMessages(MessageSink& target, QObject* parent)
    : QObject(parent), m_target(target) {}

void DeferredMessages::showMessage(const std::string& text, const std::string& title) {
    if (m_ticks == 0) {
        m_target.showMessage(text, title);
        return;
    }
    if (m_waiting.empty())
        QMetaObject::invokeMethod(this, &DeferredMessages::showWaiting, Qt::QueuedConnection);
    m_waiting.emplace_back(text, title);
}

void DeferredMessages::showWaiting() {
    // Boxes of later ticks that come while these are open get a queued call of their own.
    const auto boxes = std::exchange(m_waiting, {});
    for (const auto& [text, title] : boxes)
        m_target.showMessage(text, title);
}

} // namespace vk
