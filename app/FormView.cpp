#include "app/FormView.h"

#include "app/ChangedMarker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace vk {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

// Gives a control a background colour of its own, or (invalid colour) the inherited one back.
void setBackground(QWidget* w, std::initializer_list<QPalette::ColorRole> roles,
                   const QColor& colour) {
    if (!colour.isValid()) {
        w->setPalette(QPalette());
        return;
    }
    QPalette p = w->palette();
    for (QPalette::ColorRole role : roles)
        p.setColor(role, colour);
    w->setPalette(p);
}

// Space between a label's room and the value control to its right.
constexpr int kLabelGap = 4;

// A group box that lends its style option, to measure the room its title takes.
class TitleMeasure : public QGroupBox {
public:
    explicit TitleMeasure(QWidget* host) : QGroupBox(host) { setVisible(false); }

    // The width a box needs to show `title` whole: the style's title rect in a box wide enough,
    // with the same margin to its right as to its left, and at least the box's own minimum.
    int boxWidthFor(const QString& title) {
        setTitle(title);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        option.rect = QRect(0, 0, 100000, 100);
        const QRect label =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        const int text = option.fontMetrics.horizontalAdvance(title);
        return std::max(std::max(label.left(), 0) * 2 + std::max(label.width(), text),
                        minimumSizeHint().width());
    }
};

} // namespace

FormView::FormView(FormState& state, QWidget* host) : m_state(state), m_host(host) {
    m_state.setObserver(this);
}

FormView::~FormView() {
    m_state.setObserver(nullptr);
    releaseWidgets();
}

LayoutMetrics FormView::toolkitMetrics(const QWidget* host) {
    const QFont font = host ? host->font() : QApplication::font();
    LayoutMetrics m;
    QLabel label;
    label.setFont(font);
    label.setText(QStringLiteral("Xg"));
    m.labelHeight = label.sizeHint().height();
    QCheckBox check;
    check.setFont(font);
    m.checkBoxHeight = check.sizeHint().height();
    QLineEdit edit;
    edit.setFont(font);
    QComboBox list;
    list.setFont(font);
    m.editHeight = std::max(edit.sizeHint().height(), list.sizeHint().height());
    return m;
}

QColor FormView::markColor(Mark mark) {
    switch (mark) {
    case Mark::Red:
        return QColor(255, 0, 0);
    case Mark::Yellow:
        return QColor(255, 255, 0);
    case Mark::SkyBlue:
        return QColor(166, 202, 240);
    case Mark::Differs:
        return QColor(190, 240, 190); // light green
    case Mark::None:
        break;
    }
    return QColor();
}

void FormView::releaseWidgets() {
    // Deleting a box deletes everything inside it. A box is already gone when the host was
    // destroyed before the view.
    for (BoxWidgets& b : m_boxes)
        delete b.box.data();
    m_boxes.clear();
    m_items.clear();
}

void FormView::rebuild() {
    if (!m_host)
        return;
    // Nothing is painted while the old widgets go and the new ones come; the host repaints
    // once when updates are enabled again.
    const bool pauseUpdates = m_host->updatesEnabled();
    if (pauseUpdates)
        m_host->setUpdatesEnabled(false);
    releaseWidgets();

    reserveTitleRoom();
    const FormModel& model = m_state.model();
    m_boxes.reserve(model.groups.size());
    for (size_t g = 0; g < model.groups.size(); ++g)
        createBox(model.groups[g], m_state.placement(g));
    m_items.resize(model.items.size());
    for (size_t i = 0; i < model.items.size(); ++i)
        createItem(static_cast<int>(i), model.items[i]);

    // No layout is applied here: until FormState::ShowForm() places the boxes, the state's sizes
    // are those of the parse, with every group counted, and a window sized to them would jump.
    if (pauseUpdates)
        m_host->setUpdatesEnabled(true);
}

void FormView::reserveTitleRoom() {
    const std::vector<TGroup>& groups = m_state.model().groups;
    std::vector<int> widths;
    widths.reserve(groups.size());
    TitleMeasure measure(m_host);
    for (const TGroup& group : groups)
        widths.push_back(group.caption.empty() ? 0 : measure.boxWidthFor(fromUtf8(group.caption)));
    m_state.reserveTitleRoom(widths);
}

void FormView::createBox(const TGroup& group, const BoxPlacement& placement) {
    auto* box = new QGroupBox(fromUtf8(group.caption), m_host);
    box->setVisible(false); // explicitly: showing the host must not show it
    box->setGeometry(placement.left, placement.top, group.box.width, group.box.height);
    box->raise();
    // Item positions are relative to the box's client area, below its caption and inside its
    // frame, as the layout arithmetic assumes.
    auto* client = new QWidget(box);
    client->setGeometry(box->contentsRect());
    box->installEventFilter(this);
    m_boxes.push_back({box, client, BoxPlacement{false, placement.left, placement.top}});
}

bool FormView::eventFilter(QObject* watched, QEvent* event) {
    // The client area follows the box's frame when the style or the font changes it.
    if (event->type() == QEvent::ContentsRectChange) {
        for (const BoxWidgets& b : m_boxes)
            if (b.box == watched) {
                b.client->setGeometry(b.box->contentsRect());
                break;
            }
    }
    return QObject::eventFilter(watched, event);
}

void FormView::createItem(int index, const TItem& item) {
    if (item.group < 0 || item.group >= static_cast<int>(m_boxes.size()))
        return;
    QWidget* parent = m_boxes[static_cast<size_t>(item.group)].client;
    ItemWidgets& w = m_items[static_cast<size_t>(index)];
    const ItemValue& value = m_state.value(static_cast<size_t>(index));

    w.label = new QLabel(parent);
    w.label->setTextFormat(Qt::PlainText);
    // The label's room reaches to its value control, or without one to the right edge of the
    // box. A text longer than that ends in "…" and shows whole in the label's tooltip.
    int labelWidth = item.labelRect.width;
    if (labelWidth <= 0)
        labelWidth = item.control != ValueControl::None
                         ? item.controlRect.left - item.labelRect.left - kLabelGap
                         : parent->width() - item.labelRect.left;
    labelWidth = std::max(labelWidth, 0);
    const QString text = fromUtf8(item.label);
    const QFontMetrics metrics = w.label->fontMetrics();
    if (metrics.horizontalAdvance(text) > labelWidth) {
        w.label->setText(metrics.elidedText(text, Qt::ElideRight, labelWidth));
        w.label->setToolTip(text);
    } else {
        w.label->setText(text);
    }
    w.label->setGeometry(item.labelRect.left, item.labelRect.top, labelWidth,
                         item.labelRect.height);
    if (item.HIDDEN)
        w.label->setVisible(false);

    QWidget* control = nullptr;
    switch (item.control) {
    case ValueControl::Edit:
        w.edit = new QLineEdit(parent);
        w.edit->setGeometry(toQRect(item.controlRect));
        w.edit->setText(fromUtf8(value.text));
        w.edit->setCursorPosition(0);
        connect(w.edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
            m_state.setText(static_cast<size_t>(index), text.toStdString());
        });
        control = w.edit;
        break;
    case ValueControl::Check:
        w.panel = new QWidget(parent);
        w.panel->setGeometry(toQRect(item.controlRect));
        w.check = new QCheckBox(w.panel);
        w.check->setGeometry(QRect(QPoint(kCheckBoxLeft, kCheckBoxTop), w.check->sizeHint()));
        w.check->setChecked(value.checked);
        connect(w.check, &QCheckBox::toggled, this, [this, index](bool checked) {
            m_state.setChecked(static_cast<size_t>(index), checked);
        });
        control = w.panel;
        break;
    case ValueControl::List: {
        w.list = new QComboBox(parent);
        w.list->setGeometry(toQRect(item.controlRect));
        QStringList entries;
        entries.reserve(static_cast<qsizetype>(item.entries.size()));
        for (const std::string& e : item.entries)
            entries.append(fromUtf8(e));
        w.list->addItems(entries);
        w.list->setCurrentIndex(value.selected); // adding entries chose the first one
        connect(w.list, &QComboBox::currentIndexChanged, this, [this, index](int selected) {
            m_state.setSelected(static_cast<size_t>(index), selected);
        });
        control = w.list;
        break;
    }
    case ValueControl::None:
        break;
    }
    if (control && item.HIDDEN)
        control->setVisible(false);
    w.markable = control && !item.HIDDEN;
    showMark(w, value.mark);
    showFileValue(w, value);
    showEnabled(w, value.enabled);
    showChanged(w, value.changed);
}

QGroupBox* FormView::box(int group) const {
    if (group < 0 || group >= static_cast<int>(m_boxes.size()))
        return nullptr;
    return m_boxes[static_cast<size_t>(group)].box;
}

QLabel* FormView::label(int item) const {
    return item >= 0 && item < static_cast<int>(m_items.size())
               ? m_items[static_cast<size_t>(item)].label
               : nullptr;
}

QLineEdit* FormView::edit(int item) const {
    return item >= 0 && item < static_cast<int>(m_items.size())
               ? m_items[static_cast<size_t>(item)].edit
               : nullptr;
}

QWidget* FormView::panel(int item) const {
    return item >= 0 && item < static_cast<int>(m_items.size())
               ? m_items[static_cast<size_t>(item)].panel
               : nullptr;
}

QCheckBox* FormView::check(int item) const {
    return item >= 0 && item < static_cast<int>(m_items.size())
               ? m_items[static_cast<size_t>(item)].check
               : nullptr;
}

QComboBox* FormView::list(int item) const {
    return item >= 0 && item < static_cast<int>(m_items.size())
               ? m_items[static_cast<size_t>(item)].list
               : nullptr;
}

QWidget* FormView::changedMarker(int item) const {
    return item >= 0 && item < static_cast<int>(m_items.size())
               ? m_items[static_cast<size_t>(item)].changedMarker
               : nullptr;
}

int FormView::itemOf(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        for (size_t i = 0; i < m_items.size(); ++i) {
            const ItemWidgets& w = m_items[i];
            if (widget == w.edit || widget == w.panel || widget == w.check || widget == w.list)
                return static_cast<int>(i);
        }
    }
    return -1;
}

void FormView::itemChanged(int index) {
    // Between FormState::load() and rebuild() the notifications concern items the view does
    // not show yet; rebuild() shows their values.
    if (index < 0 || index >= static_cast<int>(m_items.size()) ||
        static_cast<size_t>(index) >= m_state.items().size())
        return;
    showValue(index, m_state.items()[static_cast<size_t>(index)],
              m_state.value(static_cast<size_t>(index)));
    emit valueShown(index);
}

void FormView::showValue(int index, const TItem& item, const ItemValue& value) {
    ItemWidgets& w = m_items[static_cast<size_t>(index)];
    // The widgets' own change signals are blocked: the state already holds the value.
    switch (item.control) {
    case ValueControl::Edit:
        if (w.edit) {
            const QString text = fromUtf8(value.text);
            if (w.edit->text() != text) {
                const QSignalBlocker block(w.edit);
                w.edit->setText(text);
            }
        }
        break;
    case ValueControl::Check:
        if (w.check && w.check->isChecked() != value.checked) {
            const QSignalBlocker block(w.check);
            w.check->setChecked(value.checked);
        }
        break;
    case ValueControl::List:
        if (w.list && w.list->currentIndex() != value.selected) {
            const QSignalBlocker block(w.list);
            w.list->setCurrentIndex(value.selected);
        }
        break;
    case ValueControl::None:
        break;
    }
    showMark(w, value.mark);
    showFileValue(w, value);
    showEnabled(w, value.enabled);
    showChanged(w, value.changed);
}

void FormView::showChanged(ItemWidgets& w, bool changed) {
    if (w.changed == changed || !w.markable)
        return;
    w.changed = changed;
    // Made when first needed: most fields of a large form are never changed.
    if (!w.changedMarker) {
        QWidget* control = w.edit    ? static_cast<QWidget*>(w.edit)
                           : w.panel ? w.panel
                                     : static_cast<QWidget*>(w.list);
        w.changedMarker = new ChangedMarker(control->parentWidget(), control->geometry());
    }
    w.changedMarker->setVisible(changed);
    if (changed)
        w.changedMarker->raise();
}

QString FormView::fileValueToolTip(const ItemValue& value) {
    if (!value.fileValue)
        return QString();
    if (!value.fileValue->given)
        return QStringLiteral("In the file: (not shown)");
    if (value.fileValue->text.empty())
        return QStringLiteral("In the file: (empty)");
    return QStringLiteral("In the file: ") + fromUtf8(value.fileValue->text);
}

void FormView::showFileValue(ItemWidgets& w, const ItemValue& value) {
    const QString tip = fileValueToolTip(value);
    for (QWidget* control : {static_cast<QWidget*>(w.edit), w.panel, static_cast<QWidget*>(w.check),
                             static_cast<QWidget*>(w.list)})
        if (control && control->toolTip() != tip)
            control->setToolTip(tip);
}

void FormView::showMark(ItemWidgets& w, Mark mark) {
    if (w.mark == mark)
        return;
    w.mark = mark;
    const QColor colour = markColor(mark);
    if (w.edit)
        setBackground(w.edit, {QPalette::Base}, colour);
    if (w.panel) {
        setBackground(w.panel, {QPalette::Window}, colour);
        w.panel->setAutoFillBackground(colour.isValid());
    }
    // A list that cannot be typed into is drawn as a button, one that can as a field.
    if (w.list)
        setBackground(w.list, {QPalette::Base, QPalette::Button}, colour);
}

void FormView::showEnabled(ItemWidgets& w, bool enabled) {
    if (w.enabled == enabled)
        return;
    w.enabled = enabled;
    for (QWidget* control : {static_cast<QWidget*>(w.edit), static_cast<QWidget*>(w.check),
                             static_cast<QWidget*>(w.list)})
        if (control)
            control->setEnabled(enabled);
}

void FormView::layoutChanged() {
    const FormModel& model = m_state.model();
    if (m_boxes.size() == model.groups.size()) {
        for (size_t g = 0; g < m_boxes.size(); ++g) {
            BoxWidgets& b = m_boxes[g];
            const BoxPlacement& p = m_state.placement(g);
            if (!b.box)
                continue;
            // Move before showing, so that a box is drawn once, at its new place.
            if (p.left != b.shown.left || p.top != b.shown.top)
                b.box->move(p.left, p.top);
            if (p.visible != b.shown.visible)
                b.box->setVisible(p.visible);
            b.shown = p;
        }
    }
    emit layoutApplied(m_state.windowWidth(), m_state.clientHeight(), m_state.versionTop());
}

} // namespace vk
