#pragma once
// Ctrl+Z in a field of the form is the form's Undo (Edit > Undo), not the field's own: a field
// would take the key for its own undo before the window's shortcut and, with nothing to undo in
// the form, as a key of its own. The window installs this filter on each field it builds.
#include <QObject>

namespace vk {

class FieldUndoKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vk
