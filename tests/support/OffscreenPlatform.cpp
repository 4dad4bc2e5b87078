// Windows builds of the window's tests run on Qt's offscreen platform, as on Linux. Under wine a
// QT_QPA_PLATFORM of the test's environment does not reach the program, so the test program sets
// it for itself before its application is made; one given by the environment stands.
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool g_offscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    return true;
}();

} // namespace
