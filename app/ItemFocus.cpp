#include "app/ItemFocus.h"

#include "app/FormView.h"
#include "app/ItemHighlight.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace vk {

namespace {

// Room left between the item's frame and the edge of the view, where the form allows.
constexpr int kViewMargin = 6;

// Moves `bar` so that [start, start + length) lies inside its page, the start first where the
// page is too short for all of it.
void scrollToShow(QScrollBar& bar, int start, int length, int page) {
    int value = bar.value();
    if (start + length > value + page)
        value = start + length - page;
    if (start < value)
        value = start;
    bar.setValue(value);
}

} // namespace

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
    QWidget* items = label->parentWidget();
    const QRect area = label->geometry().united(holder->geometry());
    // The label, the control and the frame around them, whole inside the viewport: not under a
    // scroll bar. (The scroll area's own ensureWidgetVisible() shows only a field's cursor.)
    const QRect shown(items->mapTo(&client, area.topLeft()), area.size());
    const QRect wanted = shown.adjusted(-kViewMargin, -kViewMargin, kViewMargin, kViewMargin)
                             .intersected(client.rect());
    const QSize page = scroll.viewport()->size();
    scrollToShow(*scroll.horizontalScrollBar(), wanted.left(), wanted.width(), page.width());
    scrollToShow(*scroll.verticalScrollBar(), wanted.top(), wanted.height(), page.height());
    control->setFocus(Qt::OtherFocusReason);
    new ItemHighlight(items, area);
}

} // namespace vk
