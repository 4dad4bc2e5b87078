/*
 * On Windows, sets QT_QPA_FONTDIR to the system's Fonts folder unless it is already set; elsewhere
 * does nothing.
 */
#include "app/OffscreenFonts.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vk {

void pointOffscreenFontsAtTheSystemFonts() {
#ifdef _WIN32
    if (!qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        return;
    wchar_t windows[MAX_PATH];
    const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
    // A zero length means the call failed; a length of MAX_PATH or more means the buffer was too
    // small.
    if (length == 0 || length >= MAX_PATH)
        return;
    const QString fonts = QString::fromWCharArray(windows, static_cast<qsizetype>(length)) +
                          QStringLiteral("\\Fonts");
    qputenv("QT_QPA_FONTDIR", fonts.toUtf8());
#endif
}

} // namespace vk
