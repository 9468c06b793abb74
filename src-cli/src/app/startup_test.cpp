// Start-up registers the core widget kinds before any command runs. A kind
// that is already registered makes the registration fail: the run then ends
// with the error report and status 1, and the command never runs.
#include "app/startup.h"

#include <gtest/gtest.h>

#include "dialsmith_core/widgets/kinds/core.h"

namespace dialsmith::startup {
namespace {

TEST(StartupRegistration, FailureStopsBeforeTheCommand) {
  // The process-wide registry already holds the four kinds.
  ASSERT_TRUE(dialsmith_core::widgets::implementations::register_core_widgets());

  const char* argv[] = {"dialsmith", "gui"};
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = run(2, argv);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "");  // gui would have printed its lines
  EXPECT_EQ(err,
            "Error: Failed to register core widgets\n\nCaused by:\n"
            "    Config error: Widget type 'slider' is already registered\n");
}

}  // namespace
}  // namespace dialsmith::startup
