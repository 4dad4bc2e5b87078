#include "app/ItemFocus.h"

#include "app/FormView.h"
#include "app/ItemHighlight.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace vk {

void ItemFocus::goTo(FormView& view, QScrollArea& scroll, QWidget& client, int item) {
    QWidget* control = view.edit(item);
    QWidget* holder = control;
    if (!control && view.check(item)) {
        control = view.check(item);
        holder = view.panel(item);
    }
    if (!control) {
        control = view.list(item);
        holder = control;
    }
    QLabel* label = view.label(item);
    if (!control || !label || !control->isVisibleTo(&client))
        return;
    scroll.ensureWidgetVisible(holder);
    control->setFocus(Qt::OtherFocusReason);
    new ItemHighlight(label->parentWidget(), label->geometry().united(holder->geometry()));
}

} // namespace vk
