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
    void SetUp() override { g_app = std::make_unique<ErrorReportingApplication>(g_argc, g_argv); }
    void TearDown() override { g_app.reset(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

ErrorReportingApplication& testApplication() {
    return *g_app;
}

} // namespace vk::test
