#pragma once
// The GUI application object. An exception that leaves an event handler is shown in the
// standard error box, and the program carries on with the next event.
#include "app/UserDialogs.h"

#include <QApplication>

namespace vk {

class ErrorReportingApplication : public QApplication {
    Q_OBJECT
public:
    // argc and argv must outlive the application; Qt removes its own options from them.
    ErrorReportingApplication(int& argc, char** argv);

    // Where the standard error box goes; without dialogs the text goes to standard error.
    void setDialogs(UserDialogs* dialogs) { m_dialogs = dialogs; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void reportError(const std::string& text);

    UserDialogs* m_dialogs = nullptr;
};

} // namespace vk
