#include "app/QtUserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstddef>

namespace vk {
namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void QtUserDialogs::showMessage(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::NoIcon, qt(title), qt(text), QMessageBox::Ok, m_parent);
    box.exec();
}

int QtUserDialogs::ask(const std::string& text, const std::string& title,
                       const std::vector<std::string>& buttons, int defaultButton) {
    QMessageBox box(QMessageBox::Question, qt(title), qt(text), QMessageBox::NoButton, m_parent);
    std::vector<QPushButton*> pressed;
    for (const std::string& caption : buttons)
        pressed.push_back(box.addButton(qt(caption), QMessageBox::ActionRole));
    if (defaultButton >= 0 && defaultButton < static_cast<int>(pressed.size())) {
        box.setDefaultButton(pressed[static_cast<std::size_t>(defaultButton)]);
        box.setEscapeButton(pressed[static_cast<std::size_t>(defaultButton)]);
    }
    box.exec();
    for (std::size_t i = 0; i < pressed.size(); ++i)
        if (box.clickedButton() == pressed[i])
            return static_cast<int>(i);
    return defaultButton;
}

std::string QtUserDialogs::getOpenFileName(const std::string& title, const std::string& folder,
                                           const std::string& filter) {
    return QFileDialog::getOpenFileName(m_parent, qt(title), qt(folder), qt(filter)).toStdString();
}

std::string QtUserDialogs::getSaveFileName(const std::string& title, const std::string& folder,
                                           const std::string& filter) {
    return QFileDialog::getSaveFileName(m_parent, qt(title), qt(folder), qt(filter)).toStdString();
}

} // namespace vk
