#pragma once
// A brief frame around one item of the form (its label and its control), drawn over the group
// box so that nothing in the form moves, and gone after a moment by itself.
#include <QFrame>

namespace vk {

class ItemHighlight : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShownMs = 1500;
    // Frames `area` (in the coordinates of `parent`, the widget holding the item's controls).
    // The frame deletes itself after kShownMs, or goes with `parent`.
    ItemHighlight(QWidget* parent, const QRect& area);
};

} // namespace vk
