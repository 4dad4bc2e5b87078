#pragma once
// The widgets of the generated settings form, mirroring a FormState one to one: a group box
// per group (a child of the host widget), and per item a label and an edit field, a check box
// on its panel or a drop-down list, with the changed mark over the value control. The view
// places everything by absolute geometry taken from the state, never lays anything out itself,
// and feeds user input back into the state.
#include "format/FormState.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vk {

class ChangedMarker;

class FormView : public QObject, public FormObserver {
    Q_OBJECT
public:
    // Registers itself as the state's observer; creates no widget until rebuild().
    // host: the window's client-area widget; the group boxes become its children.
    FormView(FormState& state, QWidget* host);
    ~FormView() override; // releases every widget it made

    // After FormState::load(): releases the old boxes and controls, has the state widen each
    // box to its title (FormState::reserveTitleRoom) and creates the new widgets hidden. The
    // layout comes with the next FormState::ShowForm(). A label longer than its room (up to its
    // value control) ends in "…" and carries its whole text as its tooltip.
    void rebuild();

    // The toolkit's sizes with the host's font: label height (one text line), height of a
    // check box without caption, and the height of edit fields and lists.
    static LayoutMetrics toolkitMetrics(const QWidget* host);

    // The widgets of a group or an item; nullptr where the item has no such control or the
    // index is out of range.
    QGroupBox* box(int group) const;
    QLabel* label(int item) const;
    QLineEdit* edit(int item) const;
    QWidget* panel(int item) const; // holds the check box and carries its mark
    QCheckBox* check(int item) const;
    QComboBox* list(int item) const;
    // The changed mark drawn on the item's value control; nullptr until the item was first
    // marked changed, and for an item without a shown value control.
    QWidget* changedMarker(int item) const;
    // The item whose value control is `widget` or holds it; -1 for none.
    int itemOf(const QWidget* widget) const;

    // The background colour of a mark; invalid for Mark::None (the control's own background).
    static QColor markColor(Mark mark);
    // The tooltip of an item compared with a snapshot file: the file's value; empty when no
    // comparison marks the item.
    static QString fileValueToolTip(const ItemValue& value);

    void itemChanged(int index) override;
    void layoutChanged() override;

signals:
    // The window sizes itself (outer width, client height) and places its status line.
    void layoutApplied(int windowWidth, int clientHeight, int versionTop);
    // An item's value, mark or enabled flag changed in the state and is shown.
    void valueShown(int item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ItemWidgets {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QWidget* panel = nullptr;
        QCheckBox* check = nullptr;
        QComboBox* list = nullptr;
        ChangedMarker* changedMarker = nullptr;
        Mark mark = Mark::None; // the mark the widgets show
        bool changed = false;   // the changed mark shows
        bool markable = false;  // a shown value control, which can carry the changed mark
        bool enabled = true;    // the enabled flag the widgets show
    };
    struct BoxWidgets {
        QPointer<QGroupBox> box;
        QWidget* client = nullptr; // the box's client area; item coordinates are relative to it
        BoxPlacement shown;        // the placement the box has now
    };

    void releaseWidgets();
    // Measures each group's title and has the state widen the boxes to them.
    void reserveTitleRoom();
    void createBox(const TGroup& group, const BoxPlacement& placement);
    void createItem(int index, const TItem& item);
    void showValue(int index, const TItem& item, const ItemValue& value);
    void showMark(ItemWidgets& w, Mark mark);
    void showFileValue(ItemWidgets& w, const ItemValue& value);
    void showEnabled(ItemWidgets& w, bool enabled);
    static void showChanged(ItemWidgets& w, bool changed);

    FormState& m_state;
    QPointer<QWidget> m_host;
    std::vector<BoxWidgets> m_boxes;
    std::vector<ItemWidgets> m_items;
};

} // namespace vk
