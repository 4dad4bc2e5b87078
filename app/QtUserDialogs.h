#pragma once
// User dialogs shown with Qt: a modal message box with one OK button, a question box with its
// buttons, and the file dialogs. A box is at least as wide as its title needs, so that a short
// text does not make the window's title bar cut the title.
#include "app/UserDialogs.h"

#include <QPointer>
#include <QWidget>

namespace vk {

class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    // The window the boxes and dialogs are centred on and modal to.
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void showMessage(const std::string& text, const std::string& title) override;
    int ask(const std::string& text, const std::string& title,
            const std::vector<std::string>& buttons, int defaultButton) override;
    std::string getOpenFileName(const std::string& title, const std::string& folder,
                                const std::string& filter) override;
    std::string getSaveFileName(const std::string& title, const std::string& folder,
                                const std::string& filter) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace vk
