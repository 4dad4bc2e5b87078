/*
 * Lays out and fills the status line's legend, whose widgets belong to the window. sizeLegend sets
 * each caption's width and places the entries left to right; place() aligns them and the version
 * label vertically with the client area's bottom. The show functions reveal or change an entry and
 * report whether the legend's width changed, so the caller knows when to place the line again.
 */
#include "app/StatusLine.h"

#include "app/FormView.h"
#include "app/MainWindowControls.h"

#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace vk {
namespace {

// Design place of the second legend shape, and of each legend caption right of its shape.
constexpr int kShape2Left = 288;
// With the second shape at 288, its caption starts at 320.
constexpr int kLegendCaptionOffset = 32;

} // namespace

// These texts become the tooltips of the legend entries.
QString StatusLine::meaning(Mark mark) {
    switch (mark) {
    case Mark::Yellow:
        return QStringLiteral("Not received: the board did not answer for this field's block "
                              "in the last read; the value shown is not the board's.");
    case Mark::SkyBlue:
        return QStringLiteral("Not confirmed: the board did not confirm the write of this "
                              "field's block; it may not hold the value shown.");
    case Mark::Red:
        return QStringLiteral("Out of range: the value lies outside the field's range, or is "
                              "no number; Write refuses it.");
    case Mark::Differs:
        return QStringLiteral("Differs from file: the value differs from the compared snapshot "
                              "file; the field's tooltip gives the file's value.");
    case Mark::None:
        break;
    }
    return QString();
}

QString StatusLine::changedMeaning() {
    return QStringLiteral("Changed, not written: the value differs from the one last read, "
                          "loaded or written; Write would send it.");
}

void StatusLine::sizeLegend() {
    for (QLabel* label : {m_ui.Label1, m_ui.Label2, m_ui.m_changedCaption, m_ui.Label3})
        label->resize(label->sizeHint().width(), label->height());
    // The second shape moves right only when the first caption reaches it. For example, Label1 at
    // x = 200 with width 100 puts Shape2 at 304 and Label2 at 336.
    const int shape2Left = std::max(kShape2Left, m_ui.Label1->x() + m_ui.Label1->width() + 4);
    m_ui.Shape2->move(shape2Left, m_ui.Shape2->y());
    m_ui.Label2->move(shape2Left + kLegendCaptionOffset, m_ui.Label2->y());
    // Each further entry follows the last shown caption before it.
    const QLabel* before = m_ui.Label2;
    for (const auto& [shape, caption] : {std::pair{m_ui.m_changedShape, m_ui.m_changedCaption},
                                         std::pair{m_ui.Shape3, m_ui.Label3}}) {
        // Entries 12 pixels after the last shown caption. Hidden entries are placed as well, so
        // they already stand in the right place when they are shown.
        const int left = before->x() + before->width() + 12;
        shape->move(left, shape->y());
        caption->move(left + kLegendCaptionOffset, caption->y());
        if (!caption->isHidden())
            before = caption;
    }
}

int StatusLine::right() const {
    const QLabel* last = m_ui.Label2;
    // Label2 is always the fallback, since the first two entries are always shown.
    for (const QLabel* caption : {m_ui.m_changedCaption, m_ui.Label3})
        if (!caption->isHidden())
            last = caption;
    return last->x() + last->width() + 2;
}

void StatusLine::place() {
    const int clientHeight = m_ui.m_client->height();
    QLabel* version = m_ui.Version;
    // Two pixels above the bottom of the client area; the captions take the version's y and the
    // shapes take Shape1's y.
    version->move(version->x(), clientHeight - version->height() - 2);
    for (QLabel* caption : {m_ui.Label1, m_ui.Label2, m_ui.m_changedCaption, m_ui.Label3})
        caption->move(caption->x(), version->y());
    m_ui.Shape1->move(m_ui.Shape1->x(), clientHeight - m_ui.Shape1->height() - 2);
    for (QFrame* shape : {m_ui.Shape2, m_ui.m_changedShape, m_ui.Shape3})
        shape->move(shape->x(), m_ui.Shape1->y());
}

bool StatusLine::showCycleMark(Mark mark, const QString& caption) {
    // The colour and the tooltip are refreshed on every call; only an unchanged caption skips the
    // relayout and returns false.
    QPalette legend = m_ui.Shape1->palette();
    legend.setColor(QPalette::Window, FormView::markColor(mark));
    m_ui.Shape1->setPalette(legend);
    for (QWidget* entry : {static_cast<QWidget*>(m_ui.Shape1), static_cast<QWidget*>(m_ui.Label1)})
        entry->setToolTip(meaning(mark));
    if (m_ui.Label1->text() == caption)
        return false;
    m_ui.Label1->setText(caption);
    sizeLegend();
    return true;
}

bool StatusLine::showChangedEntry() {
    // Already shown means the width is unchanged, so the function returns false without a
    // relayout.
    if (!m_ui.m_changedCaption->isHidden())
        return false;
    m_ui.m_changedShape->show();
    m_ui.m_changedCaption->show();
    sizeLegend();
    return true;
}

bool StatusLine::showDiffersEntry() {
    if (!m_ui.Label3->isHidden())
        return false;
    m_ui.Shape3->show();
    m_ui.Label3->show();
    sizeLegend();
    return true;
}

} // namespace vk
