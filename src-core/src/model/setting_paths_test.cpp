/*
 * Checks find_setting_assignments against small config texts. paths_of reduces each result to its
 * line and dotted path, and each case's whole list is compared, so a missing, extra or misordered
 * path fails it. A second test reads the other fields of one assignment.
 */
#include "dialsmith_core/model/setting_paths.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace dialsmith_core::model {
namespace {

using Paths = std::vector<std::pair<std::size_t, std::string>>;  // line, path

// Keeping only line and path lets each case state its expectation as a short literal. Results keep
// their order, so the cases also pin the order in which assignments are reported.
Paths paths_of(std::string_view text) {
  Paths paths;
  for (const SettingAssignment& a : find_setting_assignments(text)) paths.emplace_back(a.line, a.path);
  return paths;
}

struct Case {
  const char* what;
  const char* text;
  Paths paths;
};

// Lines count from one: in the builder case, the builder is made on line one and its two settings
// follow on lines two and three. The cases cover where settings may be written and what must not
// count: local data tables, positional entries, call arguments, code inside comments or strings. A
// path assigned twice is reported both times.
TEST(SettingPaths, EveryStyleNamesTheSettingItSets) {
  const Case cases[] = {
      {"builder", "local config = wezterm.config_builder()\nconfig.font_size = 13\nconfig.colors.foreground = '#fff'\n",
       {{2, "font_size"}, {3, "colors.foreground"}}},
      {"another builder name and a plain table returned by name",
       "local c = wezterm.config_builder()\nc.line_height = 1.2\nreturn c\n", {{2, "line_height"}}},
      {"returned table", "return {\n  font_size = 13,\n  color_scheme = 'X', -- note\n}\n",
       {{2, "font_size"}, {3, "color_scheme"}}},
      {"local table returned by name", "local t = {\n  font_size = 13,\n}\nreturn t\n", {{2, "font_size"}}},
      {"nested three deep, equal bare keys under different tables",
       "return {\n  colors = {\n    tab_bar = {\n      active_tab = {\n        bg_color = '#111111',\n      },\n"
       "      inactive_tab = {\n        bg_color = '#222222',\n      },\n    },\n  },\n}\n",
       {{2, "colors"}, {3, "colors.tab_bar"}, {4, "colors.tab_bar.active_tab"},
        {5, "colors.tab_bar.active_tab.bg_color"}, {7, "colors.tab_bar.inactive_tab"},
        {8, "colors.tab_bar.inactive_tab.bg_color"}}},
      {"tables opened one inside the other on one line",
       "return {\n  colors = { tab_bar = {\n    active_tab = {\n      bg_color = '#111111',\n    },\n  } },\n}\n",
       {{2, "colors"}, {3, "colors.tab_bar.active_tab"}, {4, "colors.tab_bar.active_tab.bg_color"}}},
      {"a table and values on one line hold no settings below",
       "return {\n  colors = { foreground = '#fff', tab_bar = {\n    x = 1,\n  } },\n}\n", {{2, "colors"}}},
      {"builder table assigned whole", "config.colors = {\n  foreground = '#c0caf5',\n}\n",
       {{1, "colors"}, {2, "colors.foreground"}}},
      {"local data tables are not settings",
       "local presets = { focus = {\n  font_size = 20,\n} }\nconfig.font_size = 13\n", {{4, "font_size"}}},
      {"positional tables and call arguments hold no settings",
       "return {\n  keys = {\n    { key = 'a',\n      mods = 'CTRL' },\n  },\n"
       "  font = wezterm.font_with_fallback({\n    family = 'X',\n  }),\n}\n",
       {{2, "keys"}, {6, "font"}}},
      {"the same path twice", "config.font_size = 12\nconfig.font_size = 14\n", {{1, "font_size"}, {2, "font_size"}}},
      {"CRLF and a byte-order mark", "\xEF\xBB\xBFreturn {\r\n  font_size = 13,\r\n}\r\n", {{2, "font_size"}}},
      {"strings and comments are not code", "return {\n  -- font_size = 1,\n  x = '{',\n  line_height = 1.1,\n}\n",
       {{3, "x"}, {4, "line_height"}}},
  };
  // The case's description goes into the failure message, so a failing row can be told apart from
  // the others.
  for (const Case& c : cases) EXPECT_EQ(paths_of(c.text), c.paths) << c.what;
}

// The colors table opens on one line and closes later. Its entry is therefore flagged as opening a
// table and as continuing past its line, while foreground ends on its own line at depth one.
TEST(SettingPaths, AssignmentKeepsItsLineAndValue) {
  const std::string text = "return {\n  colors = {\n    foreground = \"#c0caf5\", -- fg\n  },\n}\n";
  const std::vector<SettingAssignment> found = find_setting_assignments(text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found[0].opens_table);
  EXPECT_TRUE(found[0].continues);
  const SettingAssignment& fg = found[1];
  EXPECT_EQ(fg.key, "foreground");
  EXPECT_EQ(fg.table, "colors");
  // The value runs to the end of the line and keeps the trailing comma and comment.
  EXPECT_EQ(fg.value, "\"#c0caf5\", -- fg");
  EXPECT_EQ(fg.depth, 1u);
  EXPECT_FALSE(fg.continues);
  // line_begin is an offset into the text, and content must be exactly that slice of it.
  EXPECT_EQ(text.substr(fg.line_begin, fg.content.size()), fg.content);
}

}  // namespace
}  // namespace dialsmith_core::model
