#pragma once
// What the window says of the USB platform as it starts, and of the simulated boards' file while
// it runs. A simulated boards' file the user named that cannot be used is worth a box, one that
// is missing a line in the status bar (no boards is a set-up of its own); a machine without a
// udev monitor still lists its boards on activation, which a warning on the console says. The
// file rewritten while the window runs is said in the status bar, where the user looks.
#include <functional>
#include <string>

class QObject;

namespace vk {

class UsbBoards;
class UserDialogs;

// Reports what `usb` says of its platform through `dialogs` and `showOutcome` (the status bar),
// then each problem of its simulated boards' file through `showOutcome` while `context` lives.
void reportUsbPlatform(UsbBoards& usb, UserDialogs& dialogs, QObject* context,
                       const std::function<void(const std::string&)>& showOutcome);

} // namespace vk
