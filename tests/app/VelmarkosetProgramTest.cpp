// The built program, run as a child process.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString errors;
    QString output;
};

// Runs the program in folder with a clean environment plus the given variables.
ProgramRun runProgram(const QStringList& arguments, const QString& folder,
                      const QList<QPair<QString, QString>>& variables) {
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", folder); // nothing of the real user's is read or created
    for (const auto& [name, value] : variables)
        env.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(VK_VELMARKOSET, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError()),
            QString::fromLocal8Bit(process.readAllStandardOutput())};
}

TEST(VelmarkosetProgram, ScreenshotModeRunsTheStartUpAndWritesAPng) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/";
    ASSERT_TRUE(QFile::copy(VK_EXAMPLES "/motor.vkf", root + "format.vkf")); // master copy
    // With the offscreen platform, and with no display at all (the program then picks it).
    const QList<QList<QPair<QString, QString>>> environments = {{{"QT_QPA_PLATFORM", "offscreen"}},
                                                                {}};
    for (const auto& variables : environments) {
        const QString shot = root + "shot" + QString::number(variables.size()) + ".png";
        const ProgramRun run =
            runProgram({"-e", "--screenshot", shot, "-d" + root, "-i" + root}, root, variables);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QImage image(shot);
        ASSERT_FALSE(image.isNull()) << shot.toStdString();
        EXPECT_GE(image.width(), 397); // at least as wide as an empty form
        EXPECT_FALSE(run.errors.contains("Error")) << run.errors.toStdString();
    }
}

TEST(VelmarkosetProgram, ToolSwitchesSurviveQtsOwnOptionParsing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/";
    ASSERT_TRUE(QFile::copy(VK_EXAMPLES "/minimal.vkf", root + "format.vkf"));
    QFile other(root + "other.vkf");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[G]\nMode:text:1\n"); // only this file reports line 2
    other.close();
    // Qt takes "-platform offscreen" for itself; "-fother.vkf" must reach the start-up.
    const ProgramRun run = runProgram({"-platform", "offscreen", "-fother.vkf", "-e",
                                       "--screenshot", root + "shot.png", "-d" + root, "-i" + root},
                                      root, {});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("Error in format file : Error in line:2"))
        << run.errors.toStdString();
}

TEST(VelmarkosetProgram, WithoutADisplayItExplainsWhatToDoInsteadOfStarting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProgramRun run = runProgram({"-e"}, dir.path(), {});
    EXPECT_EQ(run.exitCode, 2);
    for (const char* hint : {"display", "--screenshot", "QT_QPA_PLATFORM=offscreen", "xvfb-run"})
        EXPECT_TRUE(run.errors.contains(hint)) << hint << ": " << run.errors.toStdString();
}

// --version and --help need no display and start nothing: a packager's check, or a user on a
// console, gets the answer where the window could not open.
TEST(VelmarkosetProgram, VersionAndHelpAnswerWithoutADisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProgramRun version = runProgram({"--version"}, dir.path(), {});
    EXPECT_EQ(version.exitCode, 0) << version.errors.toStdString();
#ifdef _WIN32
    const char* const newline = "\r\n"; // a line of text on the console, the Windows way
#else
    const char* const newline = "\n";
#endif
    EXPECT_EQ(version.output, QString("velmarkoset " VK_PROJECT_VERSION) + newline);
    EXPECT_EQ(version.errors, "");

    const ProgramRun help = runProgram({"-e", "--help"}, dir.path(), {});
    EXPECT_EQ(help.exitCode, 0) << help.errors.toStdString();
    for (const char* part : {"usage: velmarkoset", "-fNAME.vkf", "--screenshot FILE.png",
                             "velmarkoconf", "velmarkoset.log", "Exit status:"})
        EXPECT_TRUE(help.output.contains(part)) << part << ": " << help.output.toStdString();
    // Nothing of the window ran: no documents folder was made in the home folder.
    EXPECT_FALSE(QFile::exists(dir.path() + "/Velmarko")) << dir.path().toStdString();
}

} // namespace
