#include "app/StatusMessage.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMainWindow>
#include <QStatusBar>

#include <algorithm>

namespace vk {
namespace {

// The bar paints its message inside its margins and beside the size grip.
constexpr int kMessageMargin = 32;

} // namespace

StatusMessage::StatusMessage(QMainWindow& window)
    : QObject(&window), m_window(window), m_bar(*window.statusBar()) {
    m_window.installEventFilter(this);
    m_bar.installEventFilter(this);
}

void StatusMessage::show(const std::string& text) {
    m_text = QString::fromStdString(text);
    fit();
}

void StatusMessage::fit() {
    if (m_text.isEmpty()) {
        m_bar.clearMessage();
        m_bar.setToolTip(QString());
        return;
    }
    const int room = std::max(0, m_bar.width() - kMessageMargin);
    const QString shown = QFontMetrics(m_bar.font()).elidedText(m_text, Qt::ElideRight, room);
    m_bar.showMessage(shown);
    m_bar.setToolTip(shown == m_text ? QString() : m_text);
}

bool StatusMessage::eventFilter(QObject* watched, QEvent* event) {
    // A menu entry's status tip, empty or not, would replace the message for good.
    if (watched == &m_window && event->type() == QEvent::StatusTip)
        return true;
    if (watched == &m_bar && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

} // namespace vk
