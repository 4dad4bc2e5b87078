/*
 * Draws the changed mark over a value control as a violet right triangle in its top right corner.
 * The constructor places it and leaves it hidden.
 */
#include "app/ChangedMarker.h"

#include <QPainter>
#include <QPainterPath>

namespace vk {

QColor ChangedMarker::colour() {
    return QColor(128, 0, 192); // violet: none of the background marks' colours
}

ChangedMarker::ChangedMarker(QWidget* parent, const QRect& control) : QWidget(parent) {
    setObjectName(QStringLiteral("ChangedMarker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // right() is the last column inside the control, so a control spanning x 10 to 109 puts the
    // marker at x 103.
    setGeometry(control.right() + 1 - kSize, control.top(), kSize, kSize);
    hide();
}

void ChangedMarker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corner;
    corner.moveTo(0, 0);
    corner.lineTo(width(), 0);
    corner.lineTo(width(), height());
    corner.closeSubpath();
    painter.fillPath(corner, colour());
}

} // namespace vk
