#pragma once
// A brief frame around one item of the form (its label and its control), drawn over the group
// box so that nothing in the form moves, and gone after a moment by itself.
#include <QFrame>

namespace vk {

class ItemHighlight : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShownMs = 1500;
    static constexpr int kMargin = 2; // between the frame's inner edge and `area`
    // Frames `area` (in the coordinates of `parent`, the widget holding the item's controls),
    // kMargin pixels out from it as far as `parent` reaches: the frame lies inside `parent`.
    // The frame deletes itself after kShownMs, or goes with `parent`.
    ItemHighlight(QWidget* parent, const QRect& area);
};

} // namespace vk
