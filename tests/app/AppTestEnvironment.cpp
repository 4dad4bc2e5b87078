#include "AppTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace vk::test {
namespace {

int g_argc = 1;
char g_program[] = "app_window_tests";
char* g_argv[] = {g_program, nullptr};
std::unique_ptr<ErrorReportingApplication> g_app;

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // No USB board of the machine the tests run on shows up in a window: by default the
        // windows see the simulated boards of a file that does not exist, that is none.
        qputenv("VELMARKO_HID_SIM", "/nonexistent/velmarko-test-boards.json");
        g_app = std::make_unique<ErrorReportingApplication>(g_argc, g_argv);
    }
    void TearDown() override { g_app.reset(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

ErrorReportingApplication& testApplication() {
    return *g_app;
}

} // namespace vk::test
