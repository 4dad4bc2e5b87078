/*
 * Shows a popup frame with a text field, a hit list, an explanation label and a change button for
 * finding form items by label. open() rebuilds the SettingSearch index from the form's model and
 * runs search(), and each edit of the text runs it again. search() refills m_hits and the list row
 * for row, so list row n is always m_hits[n]. A click or Enter goes to choose(), which describes
 * the item again: a shown item closes the popup and emits goToItem, while a hidden one sets
 * m_chosen and explains why it is hidden. applyChange() sets the offered selector through the
 * form, then either goes to the item or explains again what is still missing.
 */
#include "app/FindPopup.h"

#include "format/FormState.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vk {

namespace {

constexpr int kWidth = 440;
constexpr int kListHeight = 220;

QString qt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Qt::Popup makes the frame a popup window of its own, which Qt closes when the user clicks
// outside it.
FindPopup::FindPopup(FormState& form, QWidget* parent) : QFrame(parent, Qt::Popup), m_form(form) {
    setObjectName(QStringLiteral("FindPopup"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setPlaceholderText(QStringLiteral("Find a setting by its label"));
    m_text->setClearButtonEnabled(true);
    // The arrow keys, Enter and Escape typed in the field are caught in eventFilter, because the
    // list never takes the focus.
    m_text->installEventFilter(this);
    layout->addWidget(m_text);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("FindHits"));
    m_list->setFixedHeight(kListHeight);
    m_list->setFocusPolicy(Qt::NoFocus); // typing stays in the text field
    layout->addWidget(m_list);
    m_explanation = new QLabel(this);
    m_explanation->setObjectName(QStringLiteral("FindExplanation"));
    m_explanation->setWordWrap(true);
    m_explanation->hide();
    layout->addWidget(m_explanation);
    m_change = new QPushButton(this);
    m_change->setObjectName(QStringLiteral("FindChangeSelector"));
    m_change->hide();
    layout->addWidget(m_change);

    connect(m_text, &QLineEdit::textChanged, this, &FindPopup::search);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    connect(m_change, &QPushButton::clicked, this, &FindPopup::applyChange);
    // The explanation belongs to the hit it was given for.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // m_chosen is tested first, so this never indexes m_hits while search() empties the list,
        // because search() resets m_chosen before clearing.
        if (m_chosen && (row < 0 || m_hits[static_cast<std::size_t>(row)].item != m_chosen->item)) {
            m_chosen.reset();
            m_explanation->hide();
            m_change->hide();
        }
    });
}

void FindPopup::open(const QPoint& topLeft) {
    // The index is rebuilt on each open, so labels from a newly loaded form are found.
    m_search = SettingSearch(m_form.model());
    m_text->clear();
    // Called directly because clear() emits textChanged only when the field held text, and the new
    // index must be searched even when it was already empty.
    search();
    move(topLeft);
    show();
    raise();
    m_text->setFocus(Qt::PopupFocusReason);
}

void FindPopup::search() {
    m_chosen.reset();
    m_explanation->hide();
    m_change->hide();
    m_hits.clear();
    m_list->clear();
    const std::vector<std::size_t> found = m_search.find(m_text->text().toStdString());
    m_hits.reserve(found.size());
    for (const std::size_t item : found) {
        m_hits.push_back(m_search.describe(m_form, item));
        // Rows are appended in the same order as m_hits, so a list row number indexes m_hits.
        auto* row = new QListWidgetItem(qt(m_hits.back().text()), m_list);
        if (!m_hits.back().shown)
            row->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    }
    // Row 0 becomes current, so Enter chooses the first hit without any arrow key.
    if (!m_hits.empty())
        m_list->setCurrentRow(0);
}

void FindPopup::choose(int row) {
    // A row of -1, which is what currentRow() returns with no row current, and any row past the
    // hits are ignored.
    if (row < 0 || row >= static_cast<int>(m_hits.size()))
        return;
    // The form may have changed since the list was made.
    const SearchHit hit = m_search.describe(m_form, m_hits[static_cast<std::size_t>(row)].item);
    if (hit.shown) {
        hide();
        emit goToItem(static_cast<int>(hit.item));
        return;
    }
    m_chosen = hit;
    // For example, a label "Speed" in a group "Motor" with a change reads "\"Speed\" is in the
    // group \"Motor\", <reason>." and without a change reads "\"Speed\" (Motor): <reason>."
    std::string text = "\"" + hit.label + "\"";
    if (!hit.group.empty() && !hit.change)
        text += " (" + hit.group + ")";
    if (hit.change)
        text += " is in the group \"" + hit.group + "\", " + hit.reason + ".";
    else
        text += ": " + hit.reason + ".";
    m_change->hide();
    if (hit.change) {
        const TItem& selector = m_form.items()[hit.change->item];
        // While the selector is not enabled, the button is still shown but cannot be pressed.
        const bool enabled = m_form.value(hit.change->item).enabled;
        if (!enabled)
            text += " The selector cannot be changed while a read or write runs.";
        m_change->setText(
            qt(hit.change->check
                   ? "Check \"" + selector.label + "\""
                   : "Set \"" + selector.label + "\" to \"" +
                         selector.entries[static_cast<std::size_t>(hit.change->entry)] + "\""));
        m_change->setEnabled(enabled);
        m_change->show();
    }
    m_explanation->setText(qt(text));
    m_explanation->show();
    // The fixed width stays, and the height grows to fit the explanation and the button.
    adjustSize();
}

// The change goes through the form's own setters, which run the change rules of the form
// (selectors, layout) as a click on the selector would.
void FindPopup::applyChange() {
    // The selector's enabled flag is read again here, because Enter can reach this without going
    // through the button.
    if (!m_chosen || !m_chosen->change || !m_form.value(m_chosen->change->item).enabled)
        return;
    // These values are copied out because search() below resets m_chosen.
    const SelectorChange change = *m_chosen->change;
    const std::size_t item = m_chosen->item;
    if (change.check)
        m_form.setChecked(change.item, true);
    else
        m_form.setSelected(change.item, change.entry);
    if (m_search.describe(m_form, item).shown) {
        hide();
        emit goToItem(static_cast<int>(item));
        return;
    }
    // Still hidden (its group needs another selector too): say what is missing now.
    search();
    // search() renumbers the rows, so the item's new row is looked up before it is chosen again.
    for (std::size_t row = 0; row < m_hits.size(); ++row)
        if (m_hits[row].item == item)
            choose(static_cast<int>(row));
}

// The keys are consumed, returning true, so the line edit never acts on them. Up and Down are
// clamped to the list: with three rows, Down on row 2 stays on row 2, and with no current row
// (-1), Down gives row 0 and so does Up, since max(-2, 0) is 0.
bool FindPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int rows = m_list->count();
        switch (key->key()) {
        case Qt::Key_Down:
            if (rows)
                m_list->setCurrentRow(std::min(m_list->currentRow() + 1, rows - 1));
            return true;
        case Qt::Key_Up:
            if (rows)
                m_list->setCurrentRow(std::max(m_list->currentRow() - 1, 0));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter applies the offered change while the button can be pressed, and otherwise
            // chooses the current row.
            if (m_change->isVisible() && m_change->isEnabled())
                applyChange();
            else
                choose(m_list->currentRow());
            return true;
        case Qt::Key_Escape:
            hide();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace vk
