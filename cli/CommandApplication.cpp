/*
 * Makes a QCoreApplication only when none exists. Its argc and argv are static because Qt requires
 * them to stay valid for the application's whole life.
 */
#include "cli/CommandApplication.h"

namespace vk {

std::unique_ptr<QCoreApplication> applicationForTheRun() {
    static int argc = 1;
    static char name[] = "velmarko";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return nullptr;
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace vk
