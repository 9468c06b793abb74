// End-to-end: the debug command's sections, in the order tokens, ast,
// widgets whatever the order of the flags.
#include <gtest/gtest.h>

#include <string>

#include "e2e_cases.h"

namespace dialsmith::testing {
namespace {

// Every case's output starts with this header, which shows the path exactly as it was passed on
// the command line. Cases build their expected text by appending sections to top of the same
// fixture path.
std::string top(const std::string& file) { return "🐛 Debug Mode\nFile: " + file + "\n"; }
// The tokens section prints only this fixed line, whatever the file holds. The leading newline
// puts a blank line between it and whatever precedes it.
const std::string kTokens = "\n🔤 Lexer Tokens:\n  Lexer token iteration not yet implemented in CLI\n";
// The heading is printed even when the file has no entries or fails to scan, as the no entries and
// scan failure cases show. The entry blocks or the parse error follow it.
const std::string kAstHeading = "\n🌳 AST Structure:\n";
// Like the AST heading, this is printed whatever the scan finds. After it come one line per widget
// attempt and then the count, or only the parse error.
const std::string kWidgetsHeading = "\n🔧 Widget Creation Process:\n";
// The dump form of the one_widget.lua annotation; it continues the "  Annotation: " line.
const std::string kOneWidgetDump =
    "Annotation {\n"
    "    ui_type: Slider,\n"
    "    params: {\n"
    "        \"min\": Number(\n"
    "            8.0,\n"
    "        ),\n"
    "        \"max\": Number(\n"
    "            72.0,\n"
    "        ),\n"
    "        \"step\": Number(\n"
    "            1.0,\n"
    "        ),\n"
    "        \"type\": String(\n"
    "            \"int\",\n"
    "        ),\n"
    "    },\n"
    "}\n";
// One entry block holds the key, the raw value text and the annotation dump, then an empty line.
// The dump ends in its own newline, so the block ends in two.
const std::string kOneWidgetAst =
    kAstHeading + "📄 Config Entry:\n  Key: config.font_size\n  Value: 14\n  Annotation: " + kOneWidgetDump + "\n";
// Each created widget gets a line with its id; for the key config.font_size the id is
// widget-font-size. A blank line and the count follow.
const std::string kOneWidgetWidgets = kWidgetsHeading + "✅ Created widget: widget-font-size\n\nFinal widget count: 1\n";
// This line replaces the entries when the file has no start marker. The scan failure case shows it
// once per scanning section.
const std::string kParseError = "Parse Error: Config error: No tuner start marker found in configuration\n";
// The warning is a log line on standard output, since check_cases compares out and not err. Its
// timestamp is compared as <time> after mask_log_times.
const std::string kDecoratorWarning =
    "<time>  WARN dialsmith_core::parser: Failed to parse decorator '-- @ui:slider': Missing required parameter: "
    "min/max for slider\n";

// Each case runs with NO_COLOR set, which is Case's default env. Only name, args and out are
// given, so every case here also expects empty standard error and status 0, even when the file
// fails to scan.
TEST(Debug, Sections) {
  // fixture's path is both the argument and part of the expected header, so the two always agree.
  const std::string one = fixture("one_widget.lua");
  const std::string failing = fixture("failing_decorator.lua");
  // The flag cases show the sections always come out in the order tokens, ast, widgets, however
  // the flags are ordered. A flag that is left out just drops its section.
  const Case cases[] = {
      {"no flags", {"debug", one}, top(one)},
      {"tokens", {"debug", "--tokens", one}, top(one) + kTokens},
      {"ast", {"debug", "--ast", one}, top(one) + kOneWidgetAst},
      {"widgets", {"debug", "--widgets", one}, top(one) + kOneWidgetWidgets},
      {"all, in order", {"debug", "--tokens", "--ast", "--widgets", one},
       top(one) + kTokens + kOneWidgetAst + kOneWidgetWidgets},
      {"all, flags reversed", {"debug", "--widgets", "--ast", "--tokens", one},
       top(one) + kTokens + kOneWidgetAst + kOneWidgetWidgets},
      {"widgets before tokens", {"debug", "--widgets", "--tokens", one}, top(one) + kTokens + kOneWidgetWidgets},
      {"no entries", {"debug", "--ast", "--widgets", fixture("empty_region.lua")},
       top(fixture("empty_region.lua")) + kAstHeading + kWidgetsHeading + "\nFinal widget count: 0\n"},
      // Scan failures are printed in each section; the widgets section then has no count.
      {"scan failure", {"debug", "--ast", "--widgets", fixture("no_markers.lua")},
       top(fixture("no_markers.lua")) + kAstHeading + kParseError + kWidgetsHeading + kParseError},
      // Each section scans again, so the failing decorator warns twice and is in neither.
      {"failing decorator", {"debug", "--ast", "--widgets", failing},
       top(failing) + kAstHeading + kDecoratorWarning +
           "📄 Config Entry:\n"
           "  Key: config.window_background_opacity\n"
           "  Value: 0.9\n"
           "  Annotation: Annotation {\n"
           "    ui_type: Slider,\n"
           "    params: {\n"
           "        \"min\": Number(\n"
           "            0.0,\n"
           "        ),\n"
           "        \"max\": Number(\n"
           "            1.0,\n"
           "        ),\n"
           "        \"step\": Number(\n"
           "            0.05,\n"
           "        ),\n"
           "    },\n"
           "}\n"
           "\n" +
           kWidgetsHeading + kDecoratorWarning +
           "✅ Created widget: widget-window-background-opacity\n\nFinal widget count: 1\n"},
      // A repeated id replaces the earlier widget: three lines, two widgets.
      {"repeated id", {"debug", "--widgets", fixture("duplicate_ids.lua")},
       top(fixture("duplicate_ids.lua")) + kWidgetsHeading +
           "✅ Created widget: widget-font-size\n"
           "✅ Created widget: widget-color-scheme\n"
           "✅ Created widget: widget-font-size\n"
           "\nFinal widget count: 2\n"},
      // A failure does not stop the entries after it.
      {"widget failure", {"debug", "--widgets", fixture("widget_failure.lua")},
       top(fixture("widget_failure.lua")) + kWidgetsHeading +
           "✅ Created widget: widget-font-size\n"
           "❌ Failed to create widget for 'config.window_background_opacity': Invalid parameter value for 'value': "
           "cannot parse '\"high\"' as number\n"
           "✅ Created widget: widget-color-scheme\n"
           "\nFinal widget count: 2\n"},
      // Keys, values and messages from the file have their control characters escaped.
      {"control characters, ast and widgets", {"debug", "--ast", "--widgets", fixture("control_key.lua")},
       top(fixture("control_key.lua")) + kAstHeading +
           "📄 Config Entry:\n"
           "  Key: config.bell\\u{7}\n"
           "  Value: \"a\" -- \\u{1b}[2J\n"
           "  Annotation: Annotation {\n"
           "    ui_type: Select,\n"
           "    params: {\n"
           "        \"options\": String(\n"
           "            \"a\",\n"
           "        ),\n"
           "        \"allow_custom\": Boolean(\n"
           "            true,\n"
           "        ),\n"
           "        \"type\": String(\n"
           "            \"string\",\n"
           "        ),\n"
           "    },\n"
           "}\n"
           "\n" +
           kWidgetsHeading + "✅ Created widget: widget-bell\\u{7}\n\nFinal widget count: 1\n"},
      // A tab sends no terminal sequence: aligned comments keep their layout.
      {"tab in a value", {"debug", "--ast", fixture("tab_value.lua")},
       top(fixture("tab_value.lua")) + kAstHeading +
           "📄 Config Entry:\n"
           "  Key: config.font_size\n"
           "  Value: 14\t-- points\n"
           "  Annotation: Annotation {\n"
           "    ui_type: Slider,\n"
           "    params: {\n"
           "        \"min\": Number(\n"
           "            8.0,\n"
           "        ),\n"
           "        \"max\": Number(\n"
           "            72.0,\n"
           "        ),\n"
           "    },\n"
           "}\n"
           "\n"},
      {"control characters in a failure", {"debug", "--widgets", fixture("control_value.lua")},
       top(fixture("control_value.lua")) + kWidgetsHeading +
           "❌ Failed to create widget for 'config.size': Invalid parameter value for 'value': cannot parse "
           "'5px -- \\u{1b}]0;pwned\\u{7}' as number\n"
           "\nFinal widget count: 0\n"},
  };
  // check_cases uses EXPECT checks, so every case runs even after one fails. Each failure is
  // labelled with the case's name.
  check_cases(cases);
}

// kForceColor sets CLICOLOR_FORCE alongside NO_COLOR, and the expected text is coloured, so
// forcing wins here. The trailing 0 and "" keep the status and standard error the same as in the
// plain cases.
TEST(Debug, ColouredSections) {
  const std::string failure = fixture("widget_failure.lua");
  const std::string one = fixture("one_widget.lua");
  const std::string markers = fixture("no_markers.lua");
  // The header is the same as top, except that the title and the path are each wrapped in an ANSI
  // colour sequence and a reset.
  const auto coloured_top = [](const std::string& file) {
    return "\x1b[1;31m🐛 Debug Mode\x1b[0m\nFile: \x1b[36m" + file + "\x1b[0m\n";
  };
  // Only some spans are coloured: headings, keys, values, widget ids, the failing key and the
  // parse error message. The annotation dump, the failure reason and the final count stay plain.
  const Case cases[] = {
      {"tokens and ast",
       {"debug", "--ast", "--tokens", one},
       coloured_top(one) +
           "\n\x1b[1;33m🔤 Lexer Tokens:\x1b[0m\n  \x1b[2mLexer token iteration not yet implemented in CLI\x1b[0m\n"
           "\n\x1b[1;32m🌳 AST Structure:\x1b[0m\n"
           "📄 Config Entry:\n  Key: \x1b[36mconfig.font_size\x1b[0m\n  Value: \x1b[34m14\x1b[0m\n"
           "  Annotation: " + kOneWidgetDump + "\n",
       0, "", kForceColor},
      {"widgets",
       {"debug", "--widgets", failure},
       coloured_top(failure) + "\n\x1b[1;35m🔧 Widget Creation Process:\x1b[0m\n"
                               "✅ Created widget: \x1b[32mwidget-font-size\x1b[0m\n"
                               "❌ Failed to create widget for '\x1b[31mconfig.window_background_opacity\x1b[0m': "
                               "Invalid parameter value for 'value': cannot parse '\"high\"' as number\n"
                               "✅ Created widget: \x1b[32mwidget-color-scheme\x1b[0m\n"
                               "\nFinal widget count: 2\n",
       0, "", kForceColor},
      {"scan failure",
       {"debug", "--widgets", markers},
       coloured_top(markers) + "\n\x1b[1;35m🔧 Widget Creation Process:\x1b[0m\n"
                               "Parse Error: \x1b[31mConfig error: No tuner start marker found in configuration\x1b[0m\n",
       0, "", kForceColor},
  };
  // These cases are checked exactly like the plain ones: output, empty standard error and status
  // 0.
  check_cases(cases);
}

}  // namespace
}  // namespace dialsmith::testing
