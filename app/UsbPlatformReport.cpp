/*
 * Reports the USB platform's state once at start-up, then sends each later problem of the
 * simulated boards' file to the status bar for as long as `context` lives.
 */
#include "app/UsbPlatformReport.h"

#include "app/UserDialogs.h"
#include "device/UsbBoards.h"

#include <QObject>
#include <QtGlobal>

namespace vk {

void reportUsbPlatform(UsbBoards& usb, UserDialogs& dialogs, QObject* context,
                       const std::function<void(const std::string&)>& showOutcome) {
    // An error outranks a notice; without simulated boards the error goes only to the console as a
    // warning.
    if (usb.simulated() && !usb.platformError().empty())
        dialogs.showError(usb.platformError());
    else if (usb.simulated() && !usb.platformNotice().empty())
        showOutcome(usb.platformNotice());
    else if (!usb.platformError().empty())
        qWarning("%s", usb.platformError().c_str());
    QObject::connect(&usb, &UsbBoards::platformProblem, context,
                     [showOutcome](const std::string& reason) {
                         showOutcome(reason + "; the boards stay as they were");
                     });
}

} // namespace vk
