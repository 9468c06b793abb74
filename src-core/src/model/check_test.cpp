#include "dialsmith_core/model/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialsmith_core::model {
namespace {

const std::string kHead = "local wezterm = require 'wezterm'\nlocal config = wezterm.config_builder()\n";

// One line after kHead (so on line 3) and what the check says of it.
struct Case {
  // Passed to SCOPED_TRACE, so a failure names its case.
  std::string name;
  // May hold several lines joined by newlines; the finding's line still counts from 3, which is
  // why the cases whose faulty key sits on their second line set `at` to 4.
  std::string line;
  // Compared with the finding's rule; when empty, the message, severity and line are not looked
  // at.
  std::string rule;  // empty: nothing found
  // Compared whole, suggestions included, so it must match the checker's text to the byte.
  std::string message = {};
  // Value findings are errors, so this default fits them; the name and scheme cases pass
  // Severity::Warning explicitly.
  Severity severity = Severity::Error;
  std::size_t at = 3;  // the line of the finding
};

// Each case gets its own check_config call with default options, so no finding carries over from
// one case to the next.
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The closing return keeps the file compilable; a case whose text does not compile would
    // instead get only the does_not_compile finding.
    const std::vector<Finding> found = check_config(kHead + c.line + "\nreturn config\n", {});
    if (c.rule.empty()) {
      // Reports every unexpected finding instead of stopping at the first, then moves on to the
      // next case.
      for (const Finding& f : found) ADD_FAILURE() << f.rule << ": " << f.message;
      continue;
    }
    // ASSERT returns from check_cases, so after a count mismatch the later cases in the same list
    // are skipped; it also guards the use of found[0] below.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, c.at);
    EXPECT_EQ(found[0].rule, c.rule);
    EXPECT_EQ(found[0].message, c.message);
    EXPECT_EQ(found[0].severity, c.severity);
  }
}

// Names the reference does not hold. A typo is compared only with its siblings' keys, a difference
// only in case keeps just the matching name, and an unknown table is reported once, at its first
// unknown level, not once for each key below it.
TEST(Check, NamesOfSettings) {
  check_cases({
      {"known", "config.font_size = 13", ""},
      {"typo", "config.font_szie = 13", "unknown_setting", "WezTerm has no setting 'font_szie'; did you mean 'font_size'?",
       Severity::Warning},
      {"case", "config.Font_Size = 13", "unknown_setting", "WezTerm has no setting 'Font_Size'; did you mean 'font_size'?",
       Severity::Warning},
      {"nothing near", "config.zzzzzzzzzzzz = 1", "unknown_setting", "WezTerm has no setting 'zzzzzzzzzzzz'",
       Severity::Warning},
      {"removed", "config.font_hinting = 'Full'", "removed_setting",
       "WezTerm no longer has this setting: removed (deprecated since 20210314-114017-04b7cedd, no effect); use "
       "freetype_load_target",
       Severity::Warning},
      // Inside a table whose keys the reference describes, only its siblings are suggested.
      {"nested typo", "config.colors = {\n  forground = '#fff',\n}", "unknown_setting",
       "WezTerm has no setting 'colors.forground'; did you mean 'colors.foreground'?", Severity::Warning, 4},
      {"nested dotted typo", "config.window_padding.lfet = 2", "unknown_setting",
       "WezTerm has no setting 'window_padding.lfet'; did you mean 'window_padding.left'?", Severity::Warning},
      // Free-form tables hold any key.
      {"free-form table", "config.set_environment_variables.MY_VAR = 'x'", ""},
      // A table WezTerm does not have is named once, not each of its keys.
      {"unknown table's keys", "config.colours.foreground = 'red'", "unknown_setting",
       "WezTerm has no setting 'colours'; did you mean 'colors'?", Severity::Warning},
      {"unknown inner table", "config.colors.tabbar.background = 'red'", "unknown_setting",
       "WezTerm has no setting 'colors.tabbar'; did you mean 'colors.tab_bar'?", Severity::Warning},
      {"inside a free-form table", "config.key_tables.copy_mode.extra = 1", ""},
      {"unknown table built", "config.colours = {\n  foreground = 'red',\n}", "unknown_setting",
       "WezTerm has no setting 'colours'; did you mean 'colors'?", Severity::Warning},
  });
}

// Values of known settings, one rule per case: wrong Lua types, enum and flag names, integer
// fields against float numerals, hard limits, size units and colours. The slider case shows that
// only the hard bounds refuse a number.
TEST(Check, ValuesOfSettings) {
  check_cases({
      {"enum", "config.default_cursor_style = 'BlinkingBar'", ""},
      {"enum case", "config.default_cursor_style = \"blinkingbar\"", "enum_value",
       "\"blinkingbar\" is not a value of default_cursor_style; did you mean 'BlinkingBar'?"},
      {"enum far off", "config.exit_behavior = 'Quit'", "enum_value",
       "'Quit' is not a value of exit_behavior (Close, CloseOnCleanExit, Hold)"},
      {"enum boolean shorthand", "config.bold_brightens_ansi_colors = true", ""},
      {"enum boolean", "config.front_end = true", "wrong_type",
       "front_end takes one of its names, as a string, not the boolean true"},
      {"flags with blanks", "config.window_decorations = 'TITLE | RESIZE'", ""},
      {"unknown flag", "config.window_decorations = 'TITLE|RESIZ'", "enum_value",
       "'TITLE|RESIZ' is not a valid window_decorations: 'RESIZ' is not one of its flags; did you mean 'RESIZE'?"},
      {"empty flag", "config.window_decorations = 'TITLE|'", "enum_value",
       "'TITLE|' is not a valid window_decorations: an empty flag is not one of its flags"},
      {"string flags", "config.leader = { key = 'a', mods = 'CTRL|SHFT' }", ""},
      {"integer", "config.initial_cols = 120", ""},
      {"fraction", "config.initial_cols = 80.5", "integer", "initial_cols takes a whole number, not 80.5"},
      {"whole float", "config.initial_cols = 80.0", "integer",
       "initial_cols takes a whole number: 80.0 is a float in Lua; write 80"},
      {"exponent", "config.scrollback_lines = 1e4", "integer",
       "scrollback_lines takes a whole number: 1e4 is a float in Lua; write 10000"},
      {"number takes integers", "config.font_size = 12", ""},
      {"above limit", "config.max_fps = 300", "out_of_range", "max_fps is at most 255, not 300"},
      {"below limit", "config.window_background_opacity = -0.5", "out_of_range",
       "window_background_opacity is at least 0, not -0.5"},
      {"slider range is no limit", "config.font_size = 100", ""},
      {"string for number", "config.font_size = '13'", "wrong_type", "font_size takes a number, not the string '13'"},
      {"number for boolean", "config.enable_tab_bar = 1", "wrong_type",
       "enable_tab_bar takes true or false, not the number 1"},
      {"string for boolean", "config.enable_tab_bar = [[true]]", "wrong_type",
       "enable_tab_bar takes true or false, not the string [[true]]"},
      {"number for string", "config.term = 256", "wrong_type", "term takes a string, not the number 256"},
      {"string for list", "config.default_prog = 'bash'", "wrong_type",
       "default_prog takes a list, written as a table, not the string 'bash'"},
      {"plain string for a colour table", "config.colors.copy_mode_active_highlight_bg = 'red'", "wrong_type",
       "colors.copy_mode_active_highlight_bg takes a table, not the string 'red'"},
      {"size", "config.window_padding = {\n  left = '1cell',\n}", ""},
      {"pixels", "config.window_padding.left = 8", ""},
      {"unknown unit", "config.window_padding.left = '2em'", "unit",
       "window_padding.left takes a number or a size in px, pt, cell or % (\"1cell\", \"2px\"), not '2em'"},
      {"colour", "config.colors = {\n  foreground = 'rgb:c0/ca/f5',\n}", ""},
      {"colour with alpha", "config.colors.foreground = '#c0caf5cc'", "color",
       "WezTerm cannot read '#c0caf5cc' as a colour: it refuses #rrggbbaa; write \"rgba(192, 202, 245, 0.8)\""},
      {"colour name", "config.colors.background = 'blak'", "color", "WezTerm cannot read 'blak' as a colour"},
      {"number for colour", "config.colors.background = 0", "wrong_type",
       "colors.background takes a colour, as a string, not the number 0"},
      {"value with a comment", "config.max_fps = 300 -- fast", "out_of_range", "max_fps is at most 255, not 300"},
  });
}

// Values that are not a single literal, tables whose keys are not described, and assignments that
// are not to config give no finding; the hexadecimal numeral is not judged even against max_fps's
// limit.
TEST(Check, LeavesAloneWhatItCannotJudge) {
  check_cases({
      {"expression", "config.font_size = 12 + 1.5", ""},
      {"call", "config.font_size = wezterm.gui and 13.5 or 12", ""},
      {"variable", "local big = '13'\nconfig.font_size = big", ""},
      {"continued", "config.initial_cols = 80\n  + 0.5", ""},
      {"hexadecimal", "config.max_fps = 0x1FF", ""},
      {"key bindings", "config.keys = {\n  { key = 'x', mods = 'WHATEVER', action = 'Nope' },\n}", ""},
      {"launch menu", "config.launch_menu = {\n  { label = 1, args = 'x' },\n}", ""},
      {"local table", "local presets = { font_size = 'big', max_fps = 300 }", ""},
      {"local table on lines", "local presets = {\n  max_fps = 300,\n}", ""},
      {"inside a function", "wezterm.on('x', function(window)\n  window:set_config_overrides({ max_fps = 300 })\nend)", ""},
      {"call arguments", "config.font = wezterm.font('X', { weight = 'Heavy' })", ""},
      {"font", "config.font = 'JetBrains Mono'", ""},
      {"string with escapes outside UTF-8", "config.colors.background = '\\xff'", ""},
  });
}

// The file holds both a misspelt name and a syntax error. Only the compile finding comes back,
// because check_config returns before it walks any assignment.
TEST(Check, ACompileErrorIsTheOnlyFinding) {
  const std::vector<Finding> found =
      check_config(kHead + "config.font_szie = 13\nconfig.max_fps = = 300\nreturn config\n", {});
  ASSERT_EQ(found.size(), 1u);
  // The compiler's chunk prefix and line number are moved out of the message into .line (4, the
  // max_fps line), and .setting stays empty.
  EXPECT_EQ(found[0],
            (Finding{.line = 4,
                     .setting = "",
                     .severity = Severity::Error,
                     .rule = "does_not_compile",
                     .message = "the file does not compile, so WezTerm loads none of it: unexpected symbol near '='"}));
}

TEST(Check, FileStyles) {
  // `return {` style, CRLF line ends and a byte-order mark; findings keep line order.
  const std::string text =
      "\xEF\xBB\xBFreturn {\r\n  font_size = '13',\r\n  colors = {\r\n    tab_bar = {\r\n      active_tab = {\r\n"
      "        bg_color = '#12',\r\n        intensity = 'bold',\r\n      },\r\n    },\r\n  },\r\n  max_fsp = 60,\r\n}\r\n";
  const std::vector<Finding> found = check_config(text, {});
  // Four findings: the string '13' for font_size, the short hex colour, the lower-case intensity
  // and the misspelt max_fps.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].line, 2u);
  EXPECT_EQ(found[0].rule, "wrong_type");
  EXPECT_EQ(found[1].line, 6u);
  EXPECT_EQ(found[1].setting, "colors.tab_bar.active_tab.bg_color");
  EXPECT_EQ(found[1].rule, "color");
  EXPECT_EQ(found[2].line, 7u);
  EXPECT_EQ(found[2].message,
            "'bold' is not a value of colors.tab_bar.active_tab.intensity; did you mean 'Bold'?");
  EXPECT_EQ(found[3].line, 11u);
  EXPECT_EQ(found[3].message, "WezTerm has no setting 'max_fsp'; did you mean 'max_fps'?");
}

// Scheme names are checked against the built-in list and the schemes the file itself defines. When
// the file's own schemes cannot all be known, as with a variable or a computed key, no warning is
// given at all.
TEST(Check, SchemeNames) {
  check_cases({
      {"built in", "config.color_scheme = 'Tokyo Night'", ""},
      {"alias", "config.color_scheme = 'Catppuccin Frappé (Gogh)'", ""},
      {"wrong case", "config.color_scheme = 'Nord'", "unknown_scheme",
       "WezTerm has no colour scheme 'Nord', built in or of your own, and keeps its default colours; did you mean "
       "'nord'?",
       Severity::Warning},
      {"typo", "config.color_scheme = 'Tokyo Nigth'", "unknown_scheme",
       "WezTerm has no colour scheme 'Tokyo Nigth', built in or of your own, and keeps its default colours; did you "
       "mean 'Tokyo Night' or 'tokyonight'?",
       Severity::Warning},
      {"defined in the file",
       "config.color_schemes = {\n  ['My Theme'] = { foreground = '#fff' },\n}\nconfig.color_scheme = 'My Theme'", ""},
      {"defined with a name key", "config.color_schemes = { Mine = {} }\nconfig.color_scheme = 'Mine'", ""},
      {"defined by index", "config.color_schemes['My Theme'] = {}\nconfig.color_scheme = 'My Theme'", ""},
      // Escapes making bytes outside UTF-8: not the name WezTerm reads.
      {"bytes outside UTF-8", "config.color_scheme = 'Drac\\xffula'", ""},
      {"defined elsewhere", "local s = {}\nconfig.color_schemes = s\nconfig.color_scheme = 'Anything'", ""},
      {"computed key", "config.color_schemes = { [name] = {} }\nconfig.color_scheme = 'Anything'", ""},
  });
  // A typo of the user's own scheme is suggested with the built-in ones.
  const std::vector<Finding> found =
      check_config(kHead + "config.color_schemes = {\n  [\"Midnight Blue\"] = {},\n}\nconfig.color_scheme = "
                           "'Midnight Blu'\nreturn config\n",
                   {});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 6u);
  // Checks only that the user's name is among the suggestions, since built-in names may stand
  // beside it in the message.
  EXPECT_NE(found[0].message.find("did you mean 'Midnight Blue'"), std::string::npos) << found[0].message;
}

}  // namespace
}  // namespace dialsmith_core::model
