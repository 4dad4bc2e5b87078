#include "app/FieldUndoKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace vk {

bool FieldUndoKeys::eventFilter(QObject* watched, QEvent* event) {
    // Ignored, the key goes on to the window, whose shortcut takes it.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo) &&
        qobject_cast<QLineEdit*>(watched)) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vk
