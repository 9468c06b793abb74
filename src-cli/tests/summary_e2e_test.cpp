// End-to-end: the parse command's default output, the widget summary table
// and its layout listing.
#include <gtest/gtest.h>

#include <string>

#include "e2e_cases.h"

namespace dialsmith::testing {
namespace {

// Padding is written as counts: each column is its width plus one separating space, except the
// last. The 9-character Widget ID gets 12 spaces (20 + 1), and the 13-character Current Value gets
// 7 (20).
std::string sp(std::size_t n) { return std::string(n, ' '); }

// Printed first by every parse run, before the file is read.
const std::string kHeading = "📝 Parsing configuration file...\n";
// The noun stays plural whatever the count, so one widget reads 'Found 1 widget definitions'.
std::string found(int n) { return "✅ Found " + std::to_string(n) + " widget definitions\n"; }
// Blank line, title, header row (padded to 20, 15, 30, 20) and rule.
const std::string kTableTop = "\nWidget Summary:\n" + std::string("Widget ID") + sp(12) + "Type" + sp(12) +
                              "Config Key" + sp(21) + "Current Value" + sp(7) + "\n" + summary_rule() + "\n";
// widget-font-size is 16 characters, so 5 spaces make 21; slider takes 10 to make 16, and
// Number(14.0) takes 8 to make 20.
const std::string kFontSizeRow =
    "widget-font-size" + sp(5) + "slider" + sp(10) + "config.font_size" + sp(15) + "Number(14.0)" + sp(8) + "\n";
// With no widgets, this line replaces both the table and the layout listing.
const std::string kNoWidgets = "No widgets found in configuration\n";

// Each case gives a label, the arguments and the exact standard output. The failing cases add exit
// status 1 and the exact standard error.
TEST(Summary, TableAndLayout) {
  const Case cases[] = {
      {"one widget", {"parse", fixture("one_widget.lua")}, kHeading + found(1) + kTableTop + kFontSizeRow},
      {"explicit table format, layout",
       {"parse", "-f", "table", "--layout", fixture("one_widget.lua")},
       kHeading + found(1) + kTableTop + kFontSizeRow +
           "\nGenerated Layout:\n  📄 Widget: widget-font-size\n    Config: config.font_size\n"},
      {"unknown formats give the table", {"parse", "-f", "JSON", fixture("one_widget.lua")},
       kHeading + found(1) + kTableTop + kFontSizeRow},
      // An id of exactly 20 characters fills its column; longer cells push the
      // row right; widths count characters, not bytes ("è" is two bytes).
      {"long cells",
       {"parse", fixture("long_cells.lua")},
       kHeading + found(4) + kTableTop +
           "widget-tab-max-width" + sp(1) + "slider" + sp(10) + "config.tab_max_width" + sp(11) + "Number(200.0)" +
           sp(7) + "\n" +
           "widget-window-frame-inactive-titlebar-bg" + sp(1) + "color_picker" + sp(4) +
           "config.window_frame.inactive_titlebar_bg" + sp(1) + "String(\"#2b2042\")" + sp(3) + "\n" +
           "widget-color-scheme" + sp(2) + "select" + sp(10) + "config.color_scheme" + sp(12) +
           "String(\"Catppuccin Mocha (Gogh)\")\n" +
           "ui-thème" + sp(13) + "theme_selector" + sp(2) + "ui.thème" + sp(23) + "String(\"nuit\")" + sp(6) + "\n"},
      // config.font.size replaces config.font_size in its place: one row, the later widget.
      {"repeated id",
       {"parse", "--layout", fixture("duplicate_ids.lua")},
       kHeading + found(3) + kTableTop +
           "widget-font-size" + sp(5) + "slider" + sp(10) + "config.font.size" + sp(15) + "Number(16.0)" + sp(8) +
           "\n" +
           "widget-color-scheme" + sp(2) + "select" + sp(10) + "config.color_scheme" + sp(12) + "String(\"Dark\")" +
           sp(6) + "\n" +
           "\nGenerated Layout:\n"
           "  📄 Widget: widget-font-size\n    Config: config.font.size\n"
           "  📄 Widget: widget-color-scheme\n    Config: config.color_scheme\n"},
      {"no entries", {"parse", fixture("empty_region.lua")}, kHeading + found(0) + kNoWidgets},
      {"no entries, layout ignored", {"parse", "-l", fixture("empty_region.lua")}, kHeading + found(0) + kNoWidgets},
      // The table stops after its rule; the core error is reported as it is.
      {"widget creation fails",
       {"parse", "-l", fixture("widget_failure.lua")},
       kHeading + found(3) + kTableTop,
       1,
       "Error: Invalid parameter value for 'value': cannot parse '\"high\"' as number\n"},
      // Keys come from the file: their control characters never reach the terminal.
      {"control characters",
       {"parse", "-l", fixture("control_key.lua")},
       kHeading + found(1) + kTableTop + "widget-bell\\u{7}" + sp(5) + "select" + sp(10) + "config.bell\\u{7}" +
           sp(15) + R"(String("a"))" + sp(9) + "\n" +
           "\nGenerated Layout:\n  📄 Widget: widget-bell\\u{7}\n    Config: config.bell\\u{7}\n"},
      // The error report on standard error quotes the file too, escaped the same way.
      {"control characters in the error report",
       {"parse", fixture("control_value.lua")},
       kHeading + found(1) + kTableTop,
       1,
       "Error: Invalid parameter value for 'value': cannot parse '5px -- \\u{1b}]0;pwned\\u{7}' as number\n"},
      {"example configuration",
       {"parse", example("wezterm.lua")},
       kHeading + found(5) + kTableTop +
           "widget-font-size" + sp(5) + "slider" + sp(10) + "config.font_size" + sp(15) + "Number(13.0)" + sp(8) +
           "\n" +
           "widget-line-height" + sp(3) + "slider" + sp(10) + "config.line_height" + sp(13) + "Number(1.15)" + sp(8) +
           "\n" +
           "widget-color-scheme" + sp(2) + "select" + sp(10) + "config.color_scheme" + sp(12) +
           "String(\"Tokyo Night\")\n" +
           "widget-colors-background" + sp(1) + "color_picker" + sp(4) + "config.colors.background" + sp(7) +
           "String(\"#1a1b26\")" + sp(3) + "\n" +
           "ui-tab-bar-theme" + sp(5) + "theme_selector" + sp(2) + "ui.tab_bar_theme" + sp(15) +
           "String(\"tokyonight\")\n"},
  };
  check_cases(cases);
}

// Inside the colour, Widget ID plus 11 spaces fills 20; the reset and then the separating space
// follow, so visible columns match the plain table. The rule line is the same in both. In the
// no-entries case, the empty message has its own colour and no table heading appears.
TEST(Summary, ColouredTable) {
  // Padding stays inside the colour sequences and counts only the text.
  const Case cases[] = {
      {"one widget with layout",
       {"parse", "--layout", fixture("one_widget.lua")},
       "\x1b[1;36m📝 Parsing configuration file...\x1b[0m\n"
       "\x1b[32m✅ Found 1 widget definitions\x1b[0m\n"
       "\n"
       "\x1b[1;4mWidget Summary:\x1b[0m\n"
       "\x1b[1mWidget ID" + sp(11) + "\x1b[0m \x1b[1mType" + sp(11) + "\x1b[0m \x1b[1mConfig Key" + sp(20) +
           "\x1b[0m \x1b[1mCurrent Value" + sp(7) + "\x1b[0m\n" + summary_rule() + "\n" +
           "\x1b[34mwidget-font-size" + sp(4) + "\x1b[0m \x1b[33mslider" + sp(9) + "\x1b[0m \x1b[32mconfig.font_size" +
           sp(14) + "\x1b[0m \x1b[36mNumber(14.0)" + sp(8) + "\x1b[0m\n" +
           "\n\x1b[1;4mGenerated Layout:\x1b[0m\n"
           "  📄 Widget: \x1b[36mwidget-font-size\x1b[0m\n"
           "    Config: \x1b[32mconfig.font_size\x1b[0m\n",
       0, "", kForceColor},
      {"no entries",
       {"parse", fixture("empty_region.lua")},
       "\x1b[1;36m📝 Parsing configuration file...\x1b[0m\n"
       "\x1b[32m✅ Found 0 widget definitions\x1b[0m\n"
       "\x1b[33mNo widgets found in configuration\x1b[0m\n",
       0, "", kForceColor},
  };
  check_cases(cases);
}

}  // namespace
}  // namespace dialsmith::testing
