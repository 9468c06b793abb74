/*
 * Checks the text of FrontError reports: the header line, the "Caused by:" block, the switch to
 * numbered causes at two or more, the indentation of continuation lines, and how core error
 * messages are passed on. The tests build chains with with_context and compare whole reports.
 */
#include "app/front_error.h"

#include <gtest/gtest.h>

namespace dialsmith {
namespace {

TEST(FrontError, ReportLayout) {
  struct Case {
    const char* name;
    FrontError error;
    const char* expected;
  };
  // A single cause indents its continuation lines by four spaces. Numbered causes indent by seven,
  // so they line up under the message after "    0: ".
  const Case cases[] = {
      {"no cause", FrontError("Something broke"), "Error: Something broke\n"},
      {"one cause", with_context("Failed to read configuration file", FrontError("No such file or directory (os error 2)")),
       "Error: Failed to read configuration file\n"
       "\n"
       "Caused by:\n"
       "    No such file or directory (os error 2)\n"},
      {"core error as cause",
       with_context("Failed to parse configuration annotations",
                    dialsmith_core::DialsmithError::config("Invalid tuner marker positions")),
       "Error: Failed to parse configuration annotations\n"
       "\n"
       "Caused by:\n"
       "    Config error: Invalid tuner marker positions\n"},
      {"multi-line single cause", with_context("Outer", FrontError("first\nsecond")),
       "Error: Outer\n\nCaused by:\n    first\n    second\n"},
      {"numbered causes", with_context("Outer", with_context("middle", FrontError("inner\ncontinued"))),
       "Error: Outer\n"
       "\n"
       "Caused by:\n"
       "    0: middle\n"
       "    1: inner\n"
       "       continued\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.report(), c.expected) << c.name;
}

TEST(FrontError, IndexRightAlignedInFiveColumns) {
  FrontError error("cause 11");
  // Wraps ten times, from "cause 10" down to "Outer", giving eleven causes so the index reaches
  // two digits; the right alignment puts "10:" in the same column as "9:".
  for (int i = 10; i >= 0; --i) error = with_context(i == 0 ? "Outer" : "cause " + std::to_string(i), std::move(error));
  const std::string report = error.report();
  EXPECT_NE(report.find("\n    0: cause 1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\n    9: cause 10\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\n   10: cause 11\n"), std::string::npos) << report;
}

TEST(FrontError, CoreErrorPassedOnAsItIs) {
  const auto error = FrontError::from(dialsmith_core::DialsmithError::missing_parameter("min"));
  // The core error's own display text goes through unchanged, with no "Caused by:" section.
  EXPECT_EQ(error.report(), "Error: Missing required parameter: min\n");
}

}  // namespace
}  // namespace dialsmith
