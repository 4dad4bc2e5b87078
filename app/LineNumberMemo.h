#pragma once
// A plain multi-line text editor with the number of each line in a margin on its left.
#include <QPlainTextEdit>

namespace vk {

class LineNumberMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LineNumberMemo(QWidget* parent = nullptr);

    // Width of the number margin for the current number of lines.
    int lineNumberWidth() const;
    // Puts the cursor at the start of `line` (1-based; clamped to the text), shows the line and
    // takes the focus.
    void goToLine(int line);
    // As goToLine, and selects the text of the line (its line end left out).
    void selectLine(int line);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LineNumberMargin;
    void paintLineNumbers(QPaintEvent* event);
    void updateMarginWidth();
    void updateMargin(const QRect& rect, int dy);

    QWidget* m_margin = nullptr;
};

} // namespace vk
