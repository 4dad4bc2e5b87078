#pragma once
// The main window on a temporary folder and a simulated board over loopback TCP, the board's
// blocks set. A test chooses when the window starts and when it connects.
#include "WindowInTempFolder.h"
#include "sim/BoardServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vk::test {

class WindowOnTcpBoard : public WindowInTempFolder {
protected:
    using Blocks = std::vector<std::pair<int32_t, BoardModel::TBlock>>;

    // The window goes first, while the board it may still be linked to is there.
    ~WindowOnTcpBoard() override { m_window.reset(); }

    // The folders with the format file, the board listening with these blocks.
    void prepare(const char* format, const Blocks& blocks) {
        ASSERT_NO_FATAL_FAILURE(prepareFolder(format));
        ASSERT_TRUE(m_server.listen(QStringLiteral("127.0.0.1"), 0));
        for (const auto& [number, bytes] : blocks)
            m_server.model().setBlock(number, bytes);
    }

    std::string endpoint() const { return "127.0.0.1:" + std::to_string(m_server.serverPort()); }

    // "Tcp connection", the last entry of the device list, with this endpoint text.
    void chooseTcp(const std::string& text) {
        auto* devices = control<QComboBox>("ComboBox1");
        const int last = devices->count() - 1;
        devices->setCurrentIndex(last);
        emit devices->activated(last);
        control<QLineEdit>("Edit1")->setText(QString::fromStdString(text));
    }
    // Connects over TCP to the board and waits until the board has the connection.
    void connectToBoard() {
        chooseTcp(endpoint());
        button("B_connect")->click();
        ASSERT_EQ(caption(), "DisConnect");
        ASSERT_TRUE(waitFor([&] { return m_server.connectionCount() == 1; }));
        ASSERT_TRUE(waitFor([&] { return m_window->session().linkIsUp(); }));
    }

    BoardServer m_server;
};

} // namespace vk::test
