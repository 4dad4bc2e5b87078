#include "app/ItemHighlight.h"

#include <QTimer>

namespace vk {

namespace {
constexpr int kMargin = 2;
}

ItemHighlight::ItemHighlight(QWidget* parent, const QRect& area) : QFrame(parent) {
    setObjectName(QStringLiteral("ItemHighlight"));
    // Orange: none of the marks' colours (red, yellow, sky blue).
    setStyleSheet(QStringLiteral("#ItemHighlight { border: 2px solid #ff8c00; "
                                 "background: transparent; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(area.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    raise();
    show();
    QTimer::singleShot(kShownMs, this, &QObject::deleteLater);
}

} // namespace vk
