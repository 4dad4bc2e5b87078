#pragma once
// Takes the user to one shown item of the form: scrolls it into view, focuses its control and
// highlights it with its label briefly (Edit > Find's choice).
class QScrollArea;
class QWidget;

namespace vk {

class FormView;

class ItemFocus {
public:
    // `client` holds the form inside `scroll`. An item without a control, or hidden, is left.
    static void goTo(FormView& view, QScrollArea& scroll, QWidget& client, int item);
};

} // namespace vk
