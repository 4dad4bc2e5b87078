#include "app/FocusAway.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

namespace vk {

WindowActivation::Away FocusAway::to(const QWidget* window) {
    using Away = WindowActivation::Away;
    // A native file dialog is no widget of the tool; its QFileDialog is the modal widget.
    const QWidget* modal = QApplication::activeModalWidget();
    for (const QWidget* w : {window, modal})
        if (qobject_cast<const QMessageBox*>(w) || qobject_cast<const QFileDialog*>(w))
            return Away::OwnDialog;
    return window ? Away::ToolWindow : Away::OtherProgram;
}

WindowActivation::Away FocusAway::toWindow(const QWindow* window) {
    const QWidget* widget = nullptr;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            widget = w;
    return to(widget);
}

} // namespace vk
