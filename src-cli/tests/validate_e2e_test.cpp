// End-to-end: the validate command's verdicts and details. Findings are
// printed and end with status 0; only an unreadable file is an error (covered
// with the other read failures in the start-up tests).
#include <gtest/gtest.h>

#include <string>

#include "e2e_cases.h"

namespace dialsmith::testing {
namespace {

const std::string kHeading = "🔍 Validating configuration...\n";
const std::string kValid = "✅ Configuration is valid!\n";
std::string details(int count) {
  return "\nValidation Details:\n- " + std::to_string(count) +
         " widget definitions found\n- All annotations parsed successfully\n- All widget types are supported\n";
}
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
      // A decorator that fails is skipped with a warning and left out of the count.
      {"failing decorator, all",
       {"validate", "--all", fixture("failing_decorator.lua")},
       kHeading +
           "<time>  WARN dialsmith_core::parser: Failed to parse decorator '-- @ui:slider': Missing required "
           "parameter: min/max for slider\n" +
           kValid + details(1) + kCreated},
      // The message quotes the file; its control characters are escaped.
      {"control characters in the message",
       {"validate", "--all", fixture("control_value.lua")},
       kHeading + kValid + details(1) +
           "- Widget creation warning: Invalid parameter value for 'value': cannot parse "
           "'5 -- \\u{1b}]0;pwned\\u{7}' as number\n"},
  };
  check_cases(cases);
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
  };
  check_cases(cases);
}

}  // namespace
}  // namespace dialsmith::testing
