#pragma once
// The USB boards of one HID platform, watched for boards that come and go, and lent to other
// sessions: each session that connects to one of them gets a platform of its own over this
// one's backend (its own device component and reading thread, the same devices), so that one
// process runs many boards at once with one hidapi library and one device-change source.
#include "device/DeviceList.h"
#include "device/UsbBoards.h"
#include "hid/HidPlatform.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace vk {

class UsbBoardWatch : public QObject {
    Q_OBJECT
public:
    // Takes the platform over. Every borrower must be gone before this object.
    explicit UsbBoardWatch(HidPlatform platform, QObject* parent = nullptr);
    ~UsbBoardWatch() override;

    // Why the platform works only in part (UsbBoards::platformError); empty when it works.
    const std::string& platformError() const { return m_boards->platformError(); }
    bool simulated() const { return m_boards->simulated(); }

    // A fresh scan: the device list with these "!V" and "!P" ids.
    DeviceList scan(int32_t VELMARKODEV, int32_t VELMARKOPROD);

    // Makes a platform over this one's backend, without a device-change source of its own.
    std::function<HidPlatform()> lender() const;

signals:
    // The devices may have changed: on each notice of the platform (also one that leaves their
    // number as it was), once more when it has settled, and every second where no notice can
    // come (a machine without a udev monitor).
    void changed();
    // The simulated boards' file was rewritten but cannot be used, and why.
    void platformProblem(const std::string& reason);

private:
    HidBackend* m_backend = nullptr;
    std::unique_ptr<UsbBoards> m_boards;
    QTimer m_settle;
    QTimer m_poll;
};

} // namespace vk
