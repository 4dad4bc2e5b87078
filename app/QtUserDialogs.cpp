#include "app/QtUserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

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

std::string QtUserDialogs::getOpenFileName(const std::string& title, const std::string& folder,
                                           const std::string& filter) {
    return QFileDialog::getOpenFileName(m_parent, qt(title), qt(folder), qt(filter)).toStdString();
}

std::string QtUserDialogs::getSaveFileName(const std::string& title, const std::string& folder,
                                           const std::string& filter) {
    return QFileDialog::getSaveFileName(m_parent, qt(title), qt(folder), qt(filter)).toStdString();
}

} // namespace vk
