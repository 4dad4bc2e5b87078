#pragma once
// "Edit" > "Find…": a small window over the main window (it moves nothing in the form) with a
// text field and the list of every item whose label contains the text, shown or not. Choosing a
// shown item asks the window to go to it; choosing a hidden one says why it is hidden and
// offers the selector change that shows its group.
#include "format/SettingSearch.h"

#include <QFrame>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vk {

class FormState;

class FindPopup : public QFrame {
    Q_OBJECT
public:
    // `form` must outlive the popup.
    FindPopup(FormState& form, QWidget* parent);

    // Indexes the form's labels as they are now, empties the text and shows the popup at
    // `topLeft` (global coordinates) with the focus in its text field.
    void open(const QPoint& topLeft);

    QLineEdit* textField() const { return m_text; }
    QListWidget* hitList() const { return m_list; }
    QLabel* explanation() const { return m_explanation; }
    QPushButton* changeButton() const { return m_change; }
    const std::vector<SearchHit>& hits() const { return m_hits; }

    // Chooses the hit in row `row` of the list, as Enter or a click does.
    void choose(int row);

signals:
    // A shown item was chosen (the popup has closed): the window scrolls to it, focuses and
    // highlights its control.
    void goToItem(int item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void applyChange();

    FormState& m_form;
    SettingSearch m_search;
    std::vector<SearchHit> m_hits;
    std::optional<SearchHit> m_chosen; // the hidden item whose explanation is shown
    QLineEdit* m_text = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_explanation = nullptr;
    QPushButton* m_change = nullptr;
};

} // namespace vk
