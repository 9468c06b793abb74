// The widget listing shows a record's first example only, and no example
// line for a record without examples.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/commands.h"

namespace dialsmith::commands {
namespace {

using dialsmith_core::widgets::metadata::WidgetExample;
using dialsmith_core::widgets::metadata::WidgetMetadata;

std::string listing(const std::vector<std::pair<std::string, WidgetMetadata>>& catalogue) {
  ::testing::internal::CaptureStdout();
  print_widget_listing(catalogue);
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

TEST(WidgetListing, Examples) {
  // Plain text even when run on a terminal: the colour decision is taken on first use.
  ::unsetenv("CLICOLOR_FORCE");
  ::setenv("NO_COLOR", "1", 1);
  WidgetMetadata bare = WidgetMetadata::new_("knob", "Knob", "Turns", "Input");
  WidgetMetadata two = WidgetMetadata::new_("dial", "Dial", "Dials", "Theme");
  two.examples = {WidgetExample{"First", "one", "-- @ui:dial(a=1)", "config.a = 1"},
                  WidgetExample{"Second", "two", "-- @ui:dial(b=2)", "config.b = 2"}};
  EXPECT_EQ(listing({{"knob", bare}, {"dial_key", two}}),
            "🛠️  Available Widget Types:\n"
            "\n"
            "📋 Knob\n"
            "   Type: knob\n"
            "   Category: Input\n"
            "   Description: Turns\n"
            "\n"
            "📋 Dial\n"
            "   Type: dial_key\n"  // the catalogue key, not the record's widget_type
            "   Category: Theme\n"
            "   Description: Dials\n"
            "   Example: -- @ui:dial(a=1)\n");
  EXPECT_EQ(listing({}), "🛠️  Available Widget Types:\n");
}

}  // namespace
}  // namespace dialsmith::commands
