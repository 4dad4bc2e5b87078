#include "device/ConnectionState.h"

#include <gtest/gtest.h>

namespace {

using vk::ConnectionState;
using Effect = ConnectionState::RebuildEffect;

// A rebuild of the device list keeps a live TCP link and the values of a window that is not
// connected; only a USB board that went away resets the window.
TEST(ConnectionState, RebuildOfTheDeviceList) {
    ConnectionState state;
    EXPECT_EQ(state.onListRebuild(false), Effect::WaitForConnection);
    EXPECT_STREQ(state.caption(), "Connect");

    state.connectedTcp();
    EXPECT_EQ(state.onListRebuild(false), Effect::Keep);
    EXPECT_STREQ(state.caption(), "DisConnect");

    state.connectedUsb(0x04D8, 0x42);
    EXPECT_EQ(state.onListRebuild(true), Effect::Keep);
    EXPECT_EQ(state.VENDORID(), 0x04D8);
    EXPECT_EQ(state.onListRebuild(false), Effect::DeviceGone);
    EXPECT_FALSE(state.connected());
    EXPECT_EQ(state.VENDORID(), 0);
    EXPECT_EQ(state.DEVICEID(), 0);
}

TEST(ConnectionState, TcpConnectionReplacesTheIdsOfAUsbBoard) {
    ConnectionState state;
    state.connectedUsb(0x04D8, 0x42);
    EXPECT_TRUE(state.connected());
    state.connectedTcp();
    EXPECT_EQ(state.VENDORID(), 0);
}

} // namespace
