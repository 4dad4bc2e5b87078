// Windows builds of the window's tests run on Qt's offscreen platform, as on Linux. Under wine the
// QT_ variables of the test's environment do not reach the program, so the test program sets the
// platform for itself before its application is made, and the folder of the fonts that platform
// reads (VK_TEST_FONT_DIR, set by the build); ones given by the environment stand.
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool g_offscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", QByteArray(VK_TEST_FONT_DIR));
    return true;
}();

} // namespace
