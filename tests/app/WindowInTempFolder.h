#pragma once
// The main window on a temporary folder: doc/ holding the format file, conf/ for the ini file,
// the recording dialogs in place of the real ones. A test chooses when the window starts and
// may change the startup environment before it does.
#include "AppTestEnvironment.h"
#include "app/MainWindow.h"
#include "app/RecordingUserDialogs.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace vk::test {

class WindowInTempFolder : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 10000; // upper bound for what should come within a few ticks

    // The folders and doc/format.vkf with the given text; the dialogs recorded from here on.
    void prepareFolder(const char* format) {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString() + "/";
        std::filesystem::create_directory(doc());
        std::filesystem::create_directory(m_root + "conf");
        writeFile(doc() + "format.vkf", format);
        testApplication().setDialogs(&m_dialogs);
    }
    void TearDown() override { testApplication().setDialogs(nullptr); }

    std::string doc() const { return m_root + "doc/"; }

    // The folders of the temporary folder, no master copy of the format file.
    StartupEnvironment startupEnvironment() const {
        return StartupEnvironment{{"velmarkoset", "-d" + doc(), "-i" + m_root + "conf/"},
                                  [](const std::string&) { return std::string(); },
                                  m_root + "no-master-copy.vkf"};
    }
    // The window, shown and activated once.
    void start(StartupEnvironment startup) {
        m_window = std::make_unique<TForm1>(m_dialogs, std::move(startup));
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    void start() { start(startupEnvironment()); }

    template <typename Widget = QWidget>
    Widget* control(const char* name) const {
        auto* widget = m_window->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QString caption() const { return button("B_connect")->text(); }

    template <typename Condition>
    static bool waitFor(Condition done) {
        return test::waitFor(done, kWaitMs);
    }

    QTemporaryDir m_dir;
    std::string m_root;
    RecordingUserDialogs m_dialogs;
    std::unique_ptr<TForm1> m_window;
};

} // namespace vk::test
