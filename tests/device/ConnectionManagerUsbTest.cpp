// The connection owner's USB branch over simulated boards: a link opened for the board check and
// shown as connected only once accepted, a device that cannot be opened, and what a rebuild of
// the device list does when the board has gone.
#include "device/ConnectionManager.h"
#include "device/UsbBoards.h"
#include "hid/simulated/SimulatedHidBackend.h"
#include "tests/support/QtTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using vk::ConnectionManager;
using vk::ConnectionState;
using vk::THidData;

constexpr int kWaitMs = 5000; // only bounds a broken test

bool waitFor(const std::function<bool()>& done) {
    return vk::test::waitFor(done, kWaitMs);
}

vk::VirtualBoard board(const std::string& name, bool refusesOpen = false) {
    vk::VirtualBoard b;
    b.path = "sim/" + name;
    b.vendorId = 0x04D8;
    b.productId = 0x0042;
    b.product = name;
    b.serial = "1";
    b.refusesOpen = refusesOpen;
    return b;
}

class ConnectionManagerUsbTest : public ::testing::Test {
protected:
    ConnectionManagerUsbTest() {
        vk::test::ensureCoreApplication();
        auto simulated = std::make_unique<vk::SimulatedHidBackend>();
        backend = simulated.get();
        backend->setBoards({board("Controller"), board("Closed", true)});
        vk::HidPlatform platform;
        platform.backend = std::move(simulated);
        platform.simulated = true;
        usb = std::make_unique<vk::UsbBoards>(std::move(platform), nullptr);
    }

    // Opens the link to the first board and shows it as connected, as the board check does.
    void connectController() {
        ASSERT_EQ(usb->scan(0, 0).usbEntries().size(), 1u); // the closed board is not listed
        QSignalSpy up(&manager, &ConnectionManager::linkUp);
        ASSERT_TRUE(manager.openLink(usb->link(1), ConnectionState::Link::Usb));
        manager.acceptLink(0x04D8, 0x0042);
        ASSERT_TRUE(waitFor([&up] { return up.count() == 1; }));
    }

    vk::SimulatedHidBackend* backend = nullptr;
    std::unique_ptr<vk::UsbBoards> usb; // before the manager, whose link uses its device
    ConnectionManager manager;
};

TEST_F(ConnectionManagerUsbTest, OpenedLinkIsShownConnectedOnlyOnceAccepted) {
    usb->scan(0, 0);
    QSignalSpy answers(&manager, &ConnectionManager::received);
    ASSERT_TRUE(manager.openLink(usb->link(1), ConnectionState::Link::Usb));
    EXPECT_TRUE(manager.transport()->isOpen());
    EXPECT_FALSE(manager.connected());
    EXPECT_FALSE(manager.usbDeviceConnected());
    // Nothing goes to a device under its check.
    manager.send({0xF0, 0, 0, 0, 0, 0, 0, 0x81, 0});
    vk::test::waitFor([] { return false; }, 50);
    EXPECT_EQ(answers.count(), 0);

    manager.acceptLink(0x04D8, 0x0042);
    EXPECT_EQ(manager.link(), ConnectionState::Link::Usb);
    EXPECT_EQ(manager.state().VENDORID(), 0x04D8);
    EXPECT_EQ(manager.state().DEVICEID(), 0x0042);
    EXPECT_TRUE(manager.usbDeviceConnected());
    manager.send({0xF0, 0, 0, 0, 0, 0, 0, 0x81, 0});
    ASSERT_TRUE(waitFor([&answers] { return answers.count() == 1; }));
    EXPECT_EQ(manager.onListRebuild(), ConnectionState::RebuildEffect::Keep);
    EXPECT_TRUE(manager.connected());
}

TEST_F(ConnectionManagerUsbTest, DeviceThatCannotBeOpenedIsReportedFromTheEventLoop) {
    backend->setBoards({board("Closed", true)});
    usb->scan(0, 0); // not listed, but the device list component counts it: number 1
    QSignalSpy lost(&manager, &ConnectionManager::linkLost);
    EXPECT_FALSE(manager.openLink(usb->link(1), ConnectionState::Link::Usb));
    EXPECT_FALSE(manager.connected());
    ASSERT_TRUE(waitFor([&lost] { return lost.count() == 1; }));
    EXPECT_EQ(lost.at(0).at(0).value<ConnectionState::Link>(), ConnectionState::Link::Usb);
    EXPECT_EQ(lost.at(0).at(1).toString().toStdString(), "Could not open device 1");
    EXPECT_FALSE(lost.at(0).at(2).toBool()); // it was never shown as connected
}

// The board unplugged: a scan of the device list finds it gone. Whether or not its link has
// reported the loss by the time the list is rebuilt, the window ends up not connected, with the
// link closed; the rule tells a rebuild whose board went (DeviceGone: the values are void) from
// one that finds nothing connected.
TEST_F(ConnectionManagerUsbTest, RebuildAfterTheBoardWentAway) {
    for (const bool linkReports : {true, false}) {
        SCOPED_TRACE(linkReports ? "the link reported the loss" : "the link said nothing");
        backend->setBoards({board("Controller")});
        connectController();
        QSignalSpy lost(&manager, &ConnectionManager::linkLost);
        manager.transport()->blockSignals(!linkReports);
        backend->setBoards({});
        usb->scan(0, 0);
        EXPECT_FALSE(usb->deviceConnected());
        EXPECT_EQ(manager.onListRebuild(), linkReports
                                               ? ConnectionState::RebuildEffect::WaitForConnection
                                               : ConnectionState::RebuildEffect::DeviceGone);
        EXPECT_FALSE(manager.connected());
        EXPECT_FALSE(manager.transport()->isOpen());
        EXPECT_EQ(manager.state().VENDORID(), 0);
        vk::test::waitFor([] { return false; }, 50);
        EXPECT_EQ(lost.count(), linkReports ? 1 : 0);
        EXPECT_EQ(manager.onListRebuild(), ConnectionState::RebuildEffect::WaitForConnection);
    }
}

} // namespace
