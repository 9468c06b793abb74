// End-to-end: start-up registers the seven core widget kinds before the
// command runs; -v and -d show the registration events, the default level
// hides them, and --version is answered before any registration.
#include <gtest/gtest.h>

#include <string>

#include "e2e_cases.h"

namespace dialsmith::testing {
namespace {

// The INFO lines that -v or -d adds ahead of a command's output. There is one per core kind, in
// the order slider, select, color_picker, theme_selector, toggle, font, color_scheme, then the
// total of 7. Rows compare whole output, so this order is checked too.
const std::string kRegistered =
    "<time>  INFO dialsmith_core::widgets::registry: Registered widget: slider -> "
    "dialsmith_core::widgets::implementations::slider::SliderWidget\n"
    "<time>  INFO dialsmith_core::widgets::registry: Registered widget: select -> "
    "dialsmith_core::widgets::implementations::select::SelectWidget\n"
    "<time>  INFO dialsmith_core::widgets::registry: Registered widget: color_picker -> "
    "dialsmith_core::widgets::implementations::color_picker::ColorPickerWidget\n"
    "<time>  INFO dialsmith_core::widgets::registry: Registered widget: theme_selector -> "
    "dialsmith_core::widgets::implementations::theme_selector::ThemeSelectorWidget\n"
    "<time>  INFO dialsmith_core::widgets::registry: Registered widget: toggle -> "
    "dialsmith_core::widgets::implementations::toggle::ToggleWidget\n"
    "<time>  INFO dialsmith_core::widgets::registry: Registered widget: font -> "
    "dialsmith_core::widgets::implementations::font::FontWidget\n"
    "<time>  INFO dialsmith_core::widgets::registry: Registered widget: color_scheme -> "
    "dialsmith_core::widgets::implementations::color_scheme::ColorSchemeWidget\n"
    "<time>  INFO dialsmith_core::widgets::implementations: Registered 7 core widgets\n";
// What `gui` prints. In every verbose row it comes after kRegistered, which is how the rows show
// that registration happens before the command runs.
const std::string kGui =
    "🎨 Launching Dialsmith GUI...\n"
    "Starting development server on port 5173\n"
    "🌐 Navigate to: http://localhost:5173\n"
    "💡 Use 'dialsmith serve <file> --port 5173' to start the GUI application\n";

// Output is compared as exact text, so renaming a kind, moving its type path or changing the count
// breaks every verbose row at once.
TEST(Registration, EventsFollowTheLogLevel) {
  // Each row is a name, the arguments and the exact standard output. -v works before or after the
  // command, -d shows the same events, and a bare `gui` gives only kGui. The version row still has
  // -v set yet prints one line, so --version is answered before any event is logged.
  const Case cases[] = {
      {"verbose", {"-v", "gui"}, kRegistered + kGui},
      {"verbose after the command", {"gui", "--verbose"}, kRegistered + kGui},
      {"debug", {"gui", "-d"}, kRegistered + kGui},
      {"default level", {"gui"}, kGui},
      {"version", {"-v", "--version"}, "dialsmith 0.1.0\n"},
      // The kinds are registered before the command: the table can build widgets.
      {"registered before the command", {"-v", "validate", "-a", fixture("one_widget.lua")},
       kRegistered +
           "🔍 Validating configuration...\n✅ Configuration is valid!\n\nValidation Details:\n"
           "- 1 widget definitions found\n- All annotations parsed successfully\n"
           "- All widget types are supported\n- All widgets created successfully\n"},
  };
  check_cases(cases);
}

}  // namespace
}  // namespace dialsmith::testing
