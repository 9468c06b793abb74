// End-to-end: the validate command's verdicts and details. Findings are
// printed and end with status 0, or with status 1 under --strict; only an
// unreadable file is an error report (covered with the other read failures in
// the start-up tests).
#include <gtest/gtest.h>

#include <string>

#include "e2e_cases.h"

namespace dialsmith::testing {
namespace {

const std::string kHeading = "🔍 Validating configuration...\n";
const std::string kValid = "✅ Configuration is valid!\n";
std::string details(int count, const std::string& parsed = "- All annotations parsed successfully\n") {
  return "\nValidation Details:\n- " + std::to_string(count) + " widget definitions found\n" + parsed +
         "- All widget types are supported\n";
}
std::string failed(int count) { return "- " + std::to_string(count) + " annotations failed to parse\n"; }
const std::string kWarnPrefix = "<time>  WARN dialsmith_core::parser: Failed to parse decorator ";
const std::string kCreated = "- All widgets created successfully\n";
const std::string kNoStartMarker =
    "❌ Configuration validation failed!\nError: Config error: No tuner start marker found in configuration\n";

TEST(Validate, VerdictsAndDetails) {
  const Case cases[] = {
      {"valid", {"validate", fixture("one_widget.lua")}, kHeading + kValid},
      {"valid, all", {"validate", "--all", fixture("one_widget.lua")}, kHeading + kValid + details(1) + kCreated},
      {"no entries, all", {"validate", "-a", fixture("empty_region.lua")}, kHeading + kValid + details(0) + kCreated},
      // Without --all no widget is made, so a widget that cannot be made goes unnoticed.
      {"widget failure", {"validate", fixture("widget_failure.lua")}, kHeading + kValid},
      {"widget failure, all",
       {"validate", "--all", fixture("widget_failure.lua")},
       kHeading + kValid + details(3) +
           "- Widget creation warning: Invalid parameter value for 'value': cannot parse '\"high\"' as number\n"},
      {"scan failure", {"validate", fixture("no_markers.lua")}, kHeading + kNoStartMarker},
      {"scan failure, all", {"validate", "--all", fixture("no_markers.lua")}, kHeading + kNoStartMarker},
      // A decorator that fails is skipped with a warning, left out of the
      // count, and counted in place of the success line.
      {"failing decorator, all",
       {"validate", "--all", fixture("failing_decorator.lua")},
       kHeading + kWarnPrefix + "'-- @ui:slider': Missing required parameter: min/max for slider\n" + kValid +
           details(1, failed(1)) + kCreated},
      {"two failing decorators, all",
       {"validate", "--all", fixture("problems.lua")},
       kHeading + kWarnPrefix + "'-- @ui:slider': Missing required parameter: min/max for slider\n" +
           kWarnPrefix + "'-- @ui:slider(min=)': Parse error at position 11: Expected value, got RPAREN\n" + kValid +
           details(2, failed(2)) +
           "- Widget creation warning: Invalid parameter value for 'value': cannot parse '\"high\"' as number\n"},
      // Only a failed parse changes that line; a dropped decorator does not.
      {"dropped decorator, all",
       {"validate", "--all", fixture("dropped_decorator.lua")},
       kHeading + kValid + details(1) + kCreated},
      // The message quotes the file; its control characters are escaped.
      {"control characters in the message",
       {"validate", "--all", fixture("control_value.lua")},
       kHeading + kValid + details(1) +
           "- Widget creation warning: Invalid parameter value for 'value': cannot parse "
           "'5px -- \\u{1b}]0;pwned\\u{7}' as number\n"},
  };
  check_cases(cases);
}

// --strict: the same report, then status 1 for anything inspect lists (a
// scan failure, a failed or dropped decorator, a widget that cannot be made),
// with nothing on standard error.
TEST(Validate, StrictStatus) {
  const std::string kFailingWarning =
      kWarnPrefix + "'-- @ui:slider': Missing required parameter: min/max for slider\n";
  const Case cases[] = {
      {"clean", {"validate", "--strict", fixture("one_widget.lua")}, kHeading + kValid},
      {"clean, all",
       {"validate", "--strict", "--all", fixture("one_widget.lua")},
       kHeading + kValid + details(1) + kCreated},
      {"example", {"validate", "--strict", example("wezterm.lua")}, kHeading + kValid},
      // A value that is not a literal is shown read-only; not a finding.
      {"not editable", {"validate", "--strict", fixture("not_editable.lua")}, kHeading + kValid},
      {"scan failure", {"validate", "--strict", fixture("no_markers.lua")}, kHeading + kNoStartMarker, 1},
      {"failing decorator", {"validate", "--strict", fixture("failing_decorator.lua")},
       kHeading + kFailingWarning + kValid, 1},
      {"dropped decorator", {"validate", "--strict", fixture("dropped_decorator.lua")}, kHeading + kValid, 1},
      // Found even without --all, which alone makes the widgets.
      {"widget failure", {"validate", "--strict", fixture("widget_failure.lua")}, kHeading + kValid, 1},
      {"widget failure, all",
       {"validate", "--all", "--strict", fixture("widget_failure.lua")},
       kHeading + kValid + details(3) +
           "- Widget creation warning: Invalid parameter value for 'value': cannot parse '\"high\"' as number\n",
       1},
      // Without the flag the same files end with status 0.
      {"without strict", {"validate", fixture("dropped_decorator.lua")}, kHeading + kValid},
  };
  check_cases(cases);
}

// The status of --strict never hides a lost write: that is still reported.
TEST(Validate, StrictFailedWriteIsReported) {
  const auto result = run_dialsmith(RunOptions{.args = {"validate", "--strict", fixture("dropped_decorator.lua")},
                                               .env = {{"NO_COLOR", "1"}},
                                               .stdout_target = StdoutTarget::DevFull});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: Failed to write to standard output\n\nCaused by:\n    No space left on device (os error 28)\n");
}

TEST(Validate, ColouredVerdicts) {
  const std::string heading = "\x1b[1;34m🔍 Validating configuration...\x1b[0m\n";
  const std::string valid = "\x1b[1;32m✅ Configuration is valid!\x1b[0m\n";
  const Case cases[] = {
      {"warning",
       {"validate", "--all", fixture("widget_failure.lua")},
       heading + valid + details(3) +
           "- \x1b[33mWidget creation warning\x1b[0m: Invalid parameter value for 'value': cannot parse '\"high\"' as "
           "number\n",
       0, "", kForceColor},
      {"scan failure",
       {"validate", fixture("no_markers.lua")},
       heading +
           "\x1b[1;31m❌ Configuration validation failed!\x1b[0m\n"
           "Error: \x1b[31mConfig error: No tuner start marker found in configuration\x1b[0m\n",
       0, "", kForceColor},
      {"failed decorators in yellow",
       {"validate", "--all", fixture("failing_decorator.lua")},
       heading + kWarnPrefix + "'-- @ui:slider': Missing required parameter: min/max for slider\n" + valid + details(1, "- \x1b[33m1 annotations failed to parse\x1b[0m\n") + kCreated,
       0, "", kForceColor},
  };
  check_cases(cases);
}

}  // namespace
}  // namespace dialsmith::testing
