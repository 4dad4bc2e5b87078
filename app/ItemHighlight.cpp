#include "app/ItemHighlight.h"

#include <QTimer>

namespace vk {

ItemHighlight::ItemHighlight(QWidget* parent, const QRect& area) : QFrame(parent) {
    setObjectName(QStringLiteral("ItemHighlight"));
    // Orange: none of the marks' colours (red, yellow, sky blue).
    setStyleSheet(QStringLiteral("#ItemHighlight { border: 2px solid #ff8c00; "
                                 "background: transparent; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Inside the parent, so that no side of the frame is cut at the edge of the group box.
    setGeometry(area.adjusted(-kMargin, -kMargin, kMargin, kMargin).intersected(parent->rect()));
    raise();
    show();
    QTimer::singleShot(kShownMs, this, &QObject::deleteLater);
}

} // namespace vk
