/*
 * Renders the wire view of one form item as rich text in a scrolling, fixed-width label.
 * showItem() picks the item and refresh() rebuilds the HTML from describeWire() over the form and
 * the traffic, keeping the resulting view for plainText(). scheduleRefresh() folds bursts of
 * changes into one queued refresh, and showEvent() refreshes a panel that was skipped while
 * hidden.
 */
#include "app/WirePanel.h"

#include "format/FormState.h"

#include <QFontDatabase>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vk {

namespace {

// Converts the UTF-8 text and escapes it, so labels and notes cannot add markup to the rich-text
// label.
QString html(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toHtmlEscaped();
}

// One row of bytes with the item's own bytes (or the byte of its bit) picked out in bold on an
// orange ground, which no mark of the form uses.
QString bytesHtml(const WireView& view, const WireRow& row) {
    // The caption is padded to 8 characters before spaces become &nbsp;, so in the fixed font
    // every row's bytes start in the same column; a longer caption is not cut.
    QString out =
        QStringLiteral("<b>%1</b>&nbsp;")
            .arg(html(row.caption).leftJustified(8, u' ').replace(u' ', QStringLiteral("&nbsp;")));
    // A row without bytes shows only its note, in italics.
    if (!row.bytes)
        return out + QStringLiteral("<i>%1</i>").arg(html(row.note));
    const THidData& b = *row.bytes;
    // Each byte is two uppercase hex digits, e.g. 10 gives "0A".
    for (int i = 0; i < 8; ++i) {
        const QString hex =
            QStringLiteral("%1")
                .arg(static_cast<uint>(b[static_cast<std::size_t>(i)]), 2, 16, QLatin1Char('0'))
                .toUpper();
        // Bytes from firstByte to lastByte inclusive are the item's own; an empty place highlights
        // none.
        const bool own =
            !view.place.empty() && i >= view.place.firstByte && i <= view.place.lastByte;
        if (i)
            out += QStringLiteral("&nbsp;");
        out += own ? QStringLiteral("<span style=\"background-color:#ffc266\"><b>%1</b></span>")
                         .arg(hex)
                   : hex;
    }
    // For a bit item the bit is read from firstByte: with byte 0x0A and bit 1, (0x0A >> 1) & 1
    // gives 1.
    if (view.place.bit >= 0)
        out += QStringLiteral("&nbsp;&nbsp;bit&nbsp;%1&nbsp;=&nbsp;<b>%2</b>")
                   .arg(view.place.bit)
                   .arg((b[static_cast<std::size_t>(view.place.firstByte)] >> view.place.bit) & 1);
    if (!row.note.empty())
        out += QStringLiteral("&nbsp;&nbsp;<i>%1</i>").arg(html(row.note));
    return out;
}

} // namespace

WirePanel::WirePanel(FormState& form, const BlockTraffic& traffic, QWidget* parent)
    : QFrame(parent), m_form(form), m_traffic(traffic) {
    setObjectName(QStringLiteral("WirePanel"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel takes the window's height as the form gives it and scrolls its content, so
    // that it never makes the window taller than the form.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    m_content = new QLabel;
    m_content->setContentsMargins(6, 6, 6, 6);
    m_content->setObjectName(QStringLiteral("WireContent"));
    m_content->setTextFormat(Qt::RichText);
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content->setWordWrap(true);
    m_content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_content->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    scroll->setWidget(m_content);
    // Filling the label at once shows the prompt before any item is focused.
    refresh();
}

void WirePanel::scheduleRefresh() {
    // The pending flag folds repeated calls into one queued refresh; a hidden panel skips the work
    // because showEvent() refreshes it.
    if (m_refreshPending || isHidden())
        return;
    m_refreshPending = true;
    // A zero-delay single shot runs after the current event; tied to `this`, it is dropped if the
    // panel is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

void WirePanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    refresh();
}

void WirePanel::showItem(std::optional<std::size_t> item) {
    m_item = item;
    refresh();
}

void WirePanel::refresh() {
    // An index past the form's items falls back to the empty prompt, and the stale item is
    // forgotten.
    if (m_item && *m_item >= m_form.items().size())
        m_item.reset();
    if (!m_item) {
        m_view.reset();
        m_content->setText(QStringLiteral("<i>Click into a setting of the form to see its "
                                          "bytes.</i>"));
        return;
    }
    // The view is kept so that plainText() gives the same content as the HTML shown.
    m_view = describeWire(m_form, *m_item, &m_traffic);
    const WireView& v = *m_view;
    QString out = QStringLiteral("<b>%1</b><br>").arg(html(v.label));
    out += html(wireFacts(v)) + QStringLiteral("<br>");
    if (!v.notice.empty())
        out += QStringLiteral("<i>%1</i><br>").arg(html(v.notice));
    out += QStringLiteral("<br>");
    for (const WireRow& row : v.rows)
        out += bytesHtml(v, row) + QStringLiteral("<br>");
    if (!v.lines.empty()) {
        out += QStringLiteral("<br>");
        // Log lines keep their spacing because every space becomes a non-breaking space.
        for (const std::string& line : v.lines)
            out += html(line).replace(u' ', QStringLiteral("&nbsp;")) + QStringLiteral("<br>");
    }
    m_content->setText(out);
}

QString WirePanel::plainText() const {
    // Empty while no item is shown.
    if (!m_view)
        return {};
    const std::string text = wireViewText(*m_view);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace vk
