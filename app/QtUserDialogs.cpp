/*
 * Shows each UserDialogs request as a modal Qt box or file dialog centred on m_parent, and hands
 * the choice back as a std::string or a button index. Both the message box and the question box
 * pass through fitTitle before exec, so the title bar has room for the whole title. The file
 * dialogs return their path unchanged; a cancelled one returns the empty string that QFileDialog
 * gives.
 */
#include "app/QtUserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>
#include <cstddef>

namespace vk {
namespace {

// Room a title bar takes beside its title: the window's icon, its buttons and the margins.
constexpr int kTitleBarRoom = 160;

// QString::fromStdString reads the bytes as UTF-8, so every title, text and caption is expected in
// UTF-8.
QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// A message box sizes itself to its text and buttons only; a row as wide as the title needs
// keeps the title whole.
void fitTitle(QMessageBox& box) {
    // If the box's layout is not a grid, nothing is added and the box keeps the size it chooses
    // itself.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    // The larger of the two widths is used, so the row is wide enough whichever font the title is
    // drawn in; a 200-pixel title gives a 360-pixel row.
    const int width = std::max(QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()),
                               box.fontMetrics().horizontalAdvance(box.windowTitle())) +
                      kTitleBarRoom;
    // The spacer goes in a new row below the others and spans every column; its zero height adds
    // width only.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

void QtUserDialogs::showMessage(const std::string& text, const std::string& title) {
    // m_parent is a QPointer, so a parent that has been destroyed reads as null and the box opens
    // without a parent.
    QMessageBox box(QMessageBox::NoIcon, qt(title), qt(text), QMessageBox::Ok, m_parent);
    fitTitle(box);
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
        // Escape presses the default button, so closing the box with Escape returns that index. An
        // index out of range, such as -1, sets neither button.
        box.setEscapeButton(pressed[static_cast<std::size_t>(defaultButton)]);
    }
    fitTitle(box);
    box.exec();
    for (std::size_t i = 0; i < pressed.size(); ++i)
        if (box.clickedButton() == pressed[i])
            return static_cast<int>(i);
    // Reached when none of the added buttons was clicked; defaultButton is returned as given, even
    // when it is out of range.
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
