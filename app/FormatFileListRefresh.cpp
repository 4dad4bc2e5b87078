/*
 * An event filter on the combo box and its line edit rebuilds the list from the current folder
 * whenever it is shown or about to open. The filter consumes no event, so the box still handles
 * each as usual.
 */
#include "app/FormatFileListRefresh.h"

#include "app/FormatFileListBox.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace vk {
namespace {

// Show and mouse presses open or reveal the list; among keys only F4, and Up or Down with Alt
// held, count.
bool opensTheList(const QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        return key->key() == Qt::Key_F4 ||
               ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
                key->modifiers().testFlag(Qt::AltModifier));
    }
    default:
        return false;
    }
}

} // namespace

FormatFileListRefresh::FormatFileListRefresh(QComboBox* box, std::function<std::string()> folder,
                                             QObject* parent)
    : QObject(parent), m_box(box), m_folder(std::move(folder)) {
    m_box->installEventFilter(this);
    // A typed name has the keys: the list's own keys reach it through its line edit.
    if (QLineEdit* line = m_box->lineEdit())
        line->installEventFilter(this);
}

bool FormatFileListRefresh::eventFilter(QObject* watched, QEvent* event) {
    // Show and mouse events count only on the box itself, not on its line edit; key presses count
    // from either, since an editable box takes its keys through the line edit.
    if (opensTheList(event) && (watched == m_box || event->type() == QEvent::KeyPress))
        FormatFileListBox(m_box).refresh(m_folder());
    return QObject::eventFilter(watched, event);
}

} // namespace vk
