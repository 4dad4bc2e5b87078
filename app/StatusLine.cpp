#include "app/StatusLine.h"

#include "app/FormView.h"
#include "app/MainWindowControls.h"

#include <QFrame>
#include <QLabel>

#include <algorithm>

namespace vk {
namespace {

// Design place of the second legend shape, and of each legend caption right of its shape.
constexpr int kShape2Left = 288;
constexpr int kLegendCaptionOffset = 32;

} // namespace

void StatusLine::sizeLegend() {
    for (QLabel* label : {m_ui.Label1, m_ui.Label2})
        label->resize(label->sizeHint().width(), label->height());
    const int shape2Left = std::max(kShape2Left, m_ui.Label1->x() + m_ui.Label1->width() + 4);
    m_ui.Shape2->move(shape2Left, m_ui.Shape2->y());
    m_ui.Label2->move(shape2Left + kLegendCaptionOffset, m_ui.Label2->y());
    m_ui.Label3->resize(m_ui.Label3->sizeHint().width(), m_ui.Label3->height());
    const int shape3Left = m_ui.Label2->x() + m_ui.Label2->width() + 12;
    m_ui.Shape3->move(shape3Left, m_ui.Shape3->y());
    m_ui.Label3->move(shape3Left + kLegendCaptionOffset, m_ui.Label3->y());
}

int StatusLine::right() const {
    const QLabel* last = m_ui.Label3->isHidden() ? m_ui.Label2 : m_ui.Label3;
    return last->x() + last->width() + 2;
}

void StatusLine::place() {
    const int clientHeight = m_ui.m_client->height();
    QLabel* version = m_ui.Version;
    version->move(version->x(), clientHeight - version->height() - 2);
    for (QLabel* caption : {m_ui.Label1, m_ui.Label2, m_ui.Label3})
        caption->move(caption->x(), version->y());
    m_ui.Shape1->move(m_ui.Shape1->x(), clientHeight - m_ui.Shape1->height() - 2);
    for (QFrame* shape : {m_ui.Shape2, m_ui.Shape3})
        shape->move(shape->x(), m_ui.Shape1->y());
}

bool StatusLine::showCycleMark(Mark mark, const QString& caption) {
    QPalette legend = m_ui.Shape1->palette();
    legend.setColor(QPalette::Window, FormView::markColor(mark));
    m_ui.Shape1->setPalette(legend);
    if (m_ui.Label1->text() == caption)
        return false;
    m_ui.Label1->setText(caption);
    sizeLegend();
    return true;
}

bool StatusLine::showDiffersEntry() {
    if (!m_ui.Label3->isHidden())
        return false;
    m_ui.Shape3->show();
    m_ui.Label3->show();
    return true;
}

} // namespace vk
