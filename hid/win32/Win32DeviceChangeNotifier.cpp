/*
 * Turns the watcher's callbacks, which run on the watcher's own thread, into deviceNodesChanged
 * emitted on this object's thread through a queued call.
 */
#include "hid/win32/Win32DeviceChangeNotifier.h"

#include <QMetaObject>

namespace vk {

Win32DeviceChangeNotifier::Win32DeviceChangeNotifier(QObject* parent)
    : DeviceChangeNotifier(parent), m_watcher([this] {
          QMetaObject::invokeMethod(
              this, [this] { emit deviceNodesChanged(); }, Qt::QueuedConnection);
      }) {
    m_error = m_watcher.start();
}

Win32DeviceChangeNotifier::~Win32DeviceChangeNotifier() {
    m_watcher.stop();
}

} // namespace vk
