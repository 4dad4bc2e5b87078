// Program entry of the desktop tool.
#include "app/ErrorReportingApplication.h"
#include "app/LaunchOptions.h"
#include "app/MainWindow.h"
#include "app/OffscreenFonts.h"
#include "app/QtUserDialogs.h"
#include "app/RecordingUserDialogs.h"
#include "base/ProgramVersion.h"
#include "params/ProgramHelp.h"

#include <QPixmap>

#include <iostream>
#include <string>
#include <vector>

namespace {

// Runs the start-up and the first activation's layout, saves the window as a PNG and ends.
// Boxes are written to standard error instead of waiting for a click.
int saveScreenshot(vk::ErrorReportingApplication& app, const vk::StartupEnvironment& startup,
                   const std::string& path) {
    vk::RecordingUserDialogs dialogs(&std::cerr);
    app.setDialogs(&dialogs);
    vk::TForm1 window(dialogs, startup);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.FormActivate();
    QApplication::processEvents();
    const bool saved = window.grab().save(QString::fromStdString(path), "PNG");
    app.setDialogs(nullptr);
    if (!saved) {
        std::cerr << "velmarkoset: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> original(argv, argv + argc);
    const vk::LaunchOptions early = vk::parseLaunchOptions(original);
    if (!early.error.empty()) {
        std::cerr << "velmarkoset: " << early.error << "\n";
        return 2;
    }
    if (early.help) {
        std::cout << vk::helpText(vk::windowHelp());
        return 0;
    }
    if (early.version) {
        std::cout << vk::versionLine("velmarkoset");
        return 0;
    }
    const vk::EnvironmentLookup env = vk::processEnvironment();
    if (!vk::displayAvailable(env, original)) {
        if (early.screenshotPath.empty()) {
            std::cerr << vk::noDisplayMessage();
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a screenshot needs no screen
    }
    vk::pointOffscreenFontsAtTheSystemFonts();

    vk::ErrorReportingApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of argv; the tool's switches
    // ("-e", "-f", "-d", "-i") are not among them and reach the window unchanged.
    const vk::LaunchOptions options =
        vk::parseLaunchOptions(std::vector<std::string>(argv, argv + argc));
    const vk::StartupEnvironment startup{options.args, env};
    if (!options.screenshotPath.empty())
        return saveScreenshot(app, startup, options.screenshotPath);

    vk::QtUserDialogs dialogs;
    app.setDialogs(&dialogs);
    vk::TForm1 window(dialogs, startup);
    dialogs.setParentWidget(&window);
    window.show();
    if (options.stationSnapshot)
        window.openStation(*options.stationSnapshot, options.stationRecord.value_or(""));
    const int status = QApplication::exec();
    app.setDialogs(nullptr);
    return status;
}
