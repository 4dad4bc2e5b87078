/*
 * Wraps event delivery so that an exception from any handler goes to the error box, or to standard
 * error before dialogs are set.
 */
#include "app/ErrorReportingApplication.h"

#include <exception>
#include <iostream>

namespace vk {

ErrorReportingApplication::ErrorReportingApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool ErrorReportingApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportError(error.what());
    } catch (...) {
        reportError("Unknown error");
    }
    // A caught exception reports the event as not handled.
    return false;
}

void ErrorReportingApplication::reportError(const std::string& text) {
    if (m_dialogs)
        m_dialogs->showError(text);
    else
        std::cerr << kStandardErrorTitle << ": " << text << std::endl;
}

} // namespace vk
