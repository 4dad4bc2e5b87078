/*
 * A QPlainTextEdit whose left viewport margin holds a child widget that hands its size hint and
 * painting back to the memo. blockCountChanged resizes the margin, updateRequest scrolls or
 * repaints it along with the text, and resizeEvent keeps it on the contents' left edge at the
 * current width.
 */
#include "app/LineNumberMemo.h"

#include <QPainter>
#include <QTextBlock>

#include <algorithm>

namespace vk {

// The margin widget only hands its size hint and its painting to the memo.
class LineNumberMargin : public QWidget {
public:
    explicit LineNumberMargin(LineNumberMemo* memo) : QWidget(memo), m_memo(memo) {}
    QSize sizeHint() const override { return {m_memo->lineNumberWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_memo->paintLineNumbers(event); }

private:
    LineNumberMemo* m_memo;
};

namespace {
constexpr int kMarginPadding = 4; // pixels on each side of the numbers
} // namespace

LineNumberMemo::LineNumberMemo(QWidget* parent) : QPlainTextEdit(parent) {
    m_margin = new LineNumberMargin(this);
    m_margin->setObjectName(QStringLiteral("LineNumbers"));
    connect(this, &QPlainTextEdit::blockCountChanged, this, &LineNumberMemo::updateMarginWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &LineNumberMemo::updateMargin);
    updateMarginWidth();
}

int LineNumberMemo::lineNumberWidth() const {
    int digits = 1;
    // Digits are counted by dividing by ten: 1234 lines go 1234, 123, 12, 1, giving 4 digits.
    for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10)
        ++digits;
    digits = std::max(digits, 2);
    // With 3 digits and a '9' 8 pixels wide the margin is 2*4 + 24 = 32 pixels.
    return 2 * kMarginPadding + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void LineNumberMemo::goToLine(int line) {
    const int last = std::max(1, blockCount());
    // Lines are clamped to 1..last and blocks count from 0: goToLine(50) in a 20-line text picks
    // block 19, and goToLine(0) picks block 0.
    const QTextBlock block = document()->findBlockByNumber(std::clamp(line, 1, last) - 1);
    QTextCursor cursor(block);
    setTextCursor(cursor);
    centerCursor();
    setFocus(Qt::OtherFocusReason);
}

void LineNumberMemo::selectLine(int line) {
    goToLine(line);
    QTextCursor cursor = textCursor();
    // The anchor at the end and the cursor at the start keep the line's start in view.
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void LineNumberMemo::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The margin covers exactly the viewport margin that updateMarginWidth reserves, at the same
    // width.
    m_margin->setGeometry(area.left(), area.top(), lineNumberWidth(), area.height());
}

void LineNumberMemo::updateMarginWidth() {
    setViewportMargins(lineNumberWidth(), 0, 0, 0);
}

void LineNumberMemo::updateMargin(const QRect& rect, int dy) {
    // A scroll of the text moves the margin by the same dy; otherwise only the strip being
    // repainted is redrawn.
    if (dy != 0)
        m_margin->scroll(0, dy);
    else
        m_margin->update(0, rect.y(), m_margin->width(), rect.height());
    // A request covering the whole viewport also recomputes the margin width.
    if (rect.contains(viewport()->rect()))
        updateMarginWidth();
}

void LineNumberMemo::paintLineNumbers(QPaintEvent* event) {
    QPainter painter(m_margin);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // Numbers are right-aligned, ending kMarginPadding short of the margin's right edge.
    const int width = m_margin->width() - kMarginPadding;
    const int height = fontMetrics().height();
    QTextBlock block = firstVisibleBlock();
    // The first visible block's top is brought into viewport coordinates through contentOffset,
    // matching the text beside it.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    // Drawing stops below the repainted area; blocks ending above it are passed over, and each
    // block is numbered from 1.
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, width, height, Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
    }
}

} // namespace vk
