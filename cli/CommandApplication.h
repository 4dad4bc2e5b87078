#pragma once
// The event loop's application object for a command that runs on its own.
#include <QCoreApplication>

#include <memory>

namespace vk {

// A QCoreApplication for the run, or null when the process already has an application (the
// command then runs inside it, as in the tests).
std::unique_ptr<QCoreApplication> applicationForTheRun();

} // namespace vk
