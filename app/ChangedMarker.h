#pragma once
// The changed mark of a form item: a small triangle in the top right corner of its value
// control, drawn over it. It is no background colour, so the background marks (out of range,
// not received, not confirmed) keep their meaning beside it. Mouse input passes through it.
#include <QColor>
#include <QWidget>

namespace vk {

class ChangedMarker : public QWidget {
public:
    static constexpr int kSize = 7; // length of the triangle's two straight sides, pixels
    static QColor colour();

    // Placed in `parent` at the top right corner of `control`, which must share that parent;
    // created hidden.
    ChangedMarker(QWidget* parent, const QRect& control);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vk
