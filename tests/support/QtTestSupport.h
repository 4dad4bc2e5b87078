#pragma once
// Event-loop helpers shared by the tests of the Qt layers.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace vk::test {

// A core application for tests that need an event loop but no widgets; kept for the process.
inline void ensureCoreApplication() {
    static int argc = 1;
    static char name[] = "velmarko_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Spins the event loop until `done` holds; false when `timeoutMs` passed first. The bound only
// keeps a broken test from hanging: no test asserts on time.
template <typename Condition>
bool waitFor(Condition done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace vk::test
