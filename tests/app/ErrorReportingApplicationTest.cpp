/*
 * Checks that the test application, once it has recording dialogs, shows an exception thrown by a
 * queued handler as an "Error" box and goes on to run handlers queued after it. A thrown
 * non-exception value is shown as "Unknown error".
 */
#include "AppTestEnvironment.h"
#include "app/RecordingUserDialogs.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vk {
namespace {

using Message = RecordingUserDialogs::Message;

TEST(ErrorReportingApplication, ShowsAnExceptionFromAHandlerInTheStandardErrorBoxAndCarriesOn) {
    RecordingUserDialogs dialogs;
    test::testApplication().setDialogs(&dialogs);
    QObject context;
    bool laterHandlerRan = false;
    QTimer::singleShot(0, &context, [] { throw std::runtime_error("Cannot open \"x.vkf\""); });
    QTimer::singleShot(0, &context, [] { throw 42; });
    QTimer::singleShot(0, &context, [&laterHandlerRan] { laterHandlerRan = true; });
    QCoreApplication::processEvents();
    // The dialogs are detached before the local recorder goes out of scope at the end of the test.
    test::testApplication().setDialogs(nullptr);

    EXPECT_EQ(dialogs.messages(), (std::vector<Message>{{"Cannot open \"x.vkf\"", "Error"},
                                                        {"Unknown error", "Error"}}));
    EXPECT_TRUE(laterHandlerRan);
}

} // namespace
} // namespace vk
