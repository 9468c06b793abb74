#include "dialsmith_core/annotate/annotate.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dialsmith_core/inspect/inspect.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/factory.h"
#include "dialsmith_core/widgets/kinds/core.h"
#include "dialsmith_core/widgets/registry.h"

namespace dialsmith_core::annotate {
namespace {

using settings::Control;

const std::string kFontSize = R"x(-- @ui:slider(min=6, max=36, step=0.5, tooltip="Font size in points"))x";
const std::string kSchemes =
    "Catppuccin Mocha, Catppuccin Macchiato, Catppuccin Latte, Tokyo Night, Tokyo Night Storm, "
    "Dracula (Official), nord, Builtin Solarized Dark, One Dark (Gogh), Kanagawa (Gogh), rose-pine, "
    "Everforest Dark (Gogh), Monokai Pro (Gogh), GitHub Dark";
std::string scheme_decorator(std::string_view extra = "") {
  return "-- @ui:select(options=\"" + kSchemes + std::string(extra) +
         "\", allow_custom=true, tooltip=\"Built-in colour scheme by name (case-sensitive)\") type=string";
}
const std::string kCursorStyle =
    R"x(-- @ui:select(options="SteadyBlock, BlinkingBlock, SteadyUnderline, BlinkingUnderline, SteadyBar, BlinkingBar", tooltip="Cursor shape; programs may change it") type=string)x";
const std::string kForeground = R"x(-- @ui:color_picker(format="hex", tooltip="Default text colour") type=color)x";
const std::string kBackground = R"x(-- @ui:color_picker(format="hex", tooltip="Default background colour") type=color)x";
const std::string kCols = R"x(-- @ui:slider(min=40, max=300, step=1, tooltip="Columns of a new window") type=int)x";
const std::string kCellWidth =
    R"x(-- @ui:slider(min=0.7, max=1.5, step=0.05, tooltip="Column width as a multiple of the font's"))x";
const std::string kPaddingLeft = R"x(-- @ui:slider(min=0, max=64, step=1, tooltip="Padding left of the text in pixels"))x";
const std::string kStart = "-- <<TUNER-START>>";
const std::string kEnd = "-- <<TUNER-END>>";

// A skipped setting as "line key reason".
std::string describe(const Skipped& s) {
  return std::to_string(s.line) + " " + s.key + " " + std::string(reason_id(s.reason));
}

struct Case {
  const char* name;
  std::string input;
  std::string output;                    // the exact annotated text
  std::vector<std::string> skipped;      // "line key reason", in file order
};

// The fixtures every property below runs over too.
std::vector<Case> cases() {
  return {
      {"builder style",
       "local wezterm = require(\"wezterm\")\n"
       "local config = wezterm.config_builder()\n"
       "\n"
       "config.font_size = 13\n"
       "config.color_scheme = \"Tokyo Night\"\n"
       "config.enable_tab_bar = false\n"
       "config.font = wezterm.font(\"JetBrains Mono\")\n"
       "config.colors = {}\n"
       "config.colors.background = \"#1a1b26\"\n"
       "config.colors.cursor_bg = \"silver\"\n"
       "\n"
       "return config\n",
       "local wezterm = require(\"wezterm\")\n"
       "local config = wezterm.config_builder()\n"
       "\n" +
           kStart + "\n" + kFontSize +
           "\n"
           "config.font_size = 13\n" +
           scheme_decorator() +
           "\n"
           "config.color_scheme = \"Tokyo Night\"\n"
           "config.enable_tab_bar = false\n"
           "config.font = wezterm.font(\"JetBrains Mono\")\n"
           "config.colors = {}\n" +
           kBackground +
           "\n"
           "config.colors.background = \"#1a1b26\"\n" +
           kEnd +
           "\n"
           "config.colors.cursor_bg = \"silver\"\n"
           "\n"
           "return config\n",
       {"6 config.enable_tab_bar boolean", "7 config.font unknown_setting", "10 config.colors.cursor_bg colour_notation"}},

      {"table style with CRLF, tabs, single quotes and trailing comments",
       "local wezterm = require 'wezterm'\r\n"
       "return {\r\n"
       "\tfont_size = 13, -- points\r\n"
       "\tdefault_cursor_style = 'BlinkingBar',\r\n"
       "\tcolor_scheme = 'Gruvbox dark, medium (base16)',\r\n"
       "\tcolors = {\r\n"
       "\t\tforeground = '#c0caf5', -- text\r\n"
       "\t\tbackground = '#1a1b26ff',\r\n"
       "\t\tselection_bg = 'rgba(40, 40, 40, 0.5)',\r\n"
       "\t\ttab_bar = {\r\n"
       "\t\t\tbackground = '#000000',\r\n"
       "\t\t},\r\n"
       "\t},\r\n"
       "\tkeys = {\r\n"
       "\t\t{ key = 'a', mods = 'CTRL', action = wezterm.action.Nop },\r\n"
       "\t},\r\n"
       "\thide_tab_bar_if_only_one_tab = true,\r\n"
       "}\r\n",
       "local wezterm = require 'wezterm'\r\n"
       "return {\r\n"
       "\t" +
           kStart + "\r\n\t" + kFontSize +
           "\r\n"
           "\tfont_size = 13, -- points\r\n"
           "\t" +
           kCursorStyle +
           "\r\n"
           "\tdefault_cursor_style = 'BlinkingBar',\r\n"
           "\t" +
           scheme_decorator() +
           "\r\n"
           "\tcolor_scheme = 'Gruvbox dark, medium (base16)',\r\n"
           "\tcolors = {\r\n"
           "\t\t" +
           kForeground +
           "\r\n"
           "\t\tforeground = '#c0caf5', -- text\r\n"
           "\t\t" +
           kEnd +
           "\r\n"
           "\t\tbackground = '#1a1b26ff',\r\n"
           "\t\tselection_bg = 'rgba(40, 40, 40, 0.5)',\r\n"
           "\t\ttab_bar = {\r\n"
           "\t\t\tbackground = '#000000',\r\n"
           "\t\t},\r\n"
           "\t},\r\n"
           "\tkeys = {\r\n"
           "\t\t{ key = 'a', mods = 'CTRL', action = wezterm.action.Nop },\r\n"
           "\t},\r\n"
           "\thide_tab_bar_if_only_one_tab = true,\r\n"
           "}\r\n",
       {"8 background colour_notation", "9 selection_bg colour_notation", "10 tab_bar unknown_setting",
        "14 keys unknown_setting", "17 hide_tab_bar_if_only_one_tab boolean"}},

      {"byte-order mark, no final newline, last line annotated",
       "\xEF\xBB\xBFlocal config = {}\nconfig.initial_cols = 80",
       "\xEF\xBB\xBFlocal config = {}\n" + kStart + "\n" + kCols + "\nconfig.initial_cols = 80\n" + kEnd,
       {}},

      {"first line annotated after a byte-order mark, CRLF without a final newline",
       "\xEF\xBB\xBF  config.font_size = 13\r\n  config.cell_width = 0.9",
       "\xEF\xBB\xBF  " + kStart + "\r\n  " + kFontSize + "\r\n  config.font_size = 13\r\n  " + kCellWidth +
           "\r\n  config.cell_width = 0.9\r\n  " + kEnd,
       {}},

      {"existing markers: only the region, an existing decorator kept",
       "local config = {}\n"
       "config.font_size = 13\n"
       "-- <<TUNER-START>>\n"
       "-- @ui:slider(min=0.8, max=2.0, step=0.05)\n"
       "config.line_height = 1.15\n"
       "config.cell_width = 1.0\n"
       "config.max_fps = 80.0\n"
       "config.initial_cols = 1e2\n"
       "-- <<TUNER-END>>\n"
       "config.initial_rows = 30\n"
       "config.unknown = 1\n"
       "return config\n",
       "local config = {}\n"
       "config.font_size = 13\n"
       "-- <<TUNER-START>>\n"
       "-- @ui:slider(min=0.8, max=2.0, step=0.05)\n"
       "config.line_height = 1.15\n" +
           kCellWidth +
           "\n"
           "config.cell_width = 1.0\n"
           "config.max_fps = 80.0\n"
           "config.initial_cols = 1e2\n"
           "-- <<TUNER-END>>\n"
           "config.initial_rows = 30\n"
           "config.unknown = 1\n"
           "return config\n",
       {"2 config.font_size outside_region", "5 config.line_height already_decorated", "7 config.max_fps wrong_type",
        "8 config.initial_cols wrong_type", "10 config.initial_rows outside_region"}},

      {"values outside the range widen it; other values are kept out",
       "local config = wezterm.config_builder()\n"
       "config.font_size = 4.5\n"
       "config.scrollback_lines = 250000\n"
       "config.window_background_opacity = -0.5\n"
       "config.cursor_thickness = '2px'\n"
       "config.default_cursor_style = 13\n"
       "config.front_end = \"Web\\\"Gpu\"\n"
       "config.color_scheme = 'My \"own\" scheme'\n"
       "config.font_size=13\n"
       "return config\n",
       "local config = wezterm.config_builder()\n" + kStart +
           "\n"
           "-- @ui:slider(min=4.5, max=36, step=0.5, tooltip=\"Font size in points\")\n"
           "config.font_size = 4.5\n"
           "-- @ui:slider(min=0, max=250000, step=500, tooltip=\"Lines kept in the scrollback; more takes more "
           "memory\") type=int\n"
           "config.scrollback_lines = 250000\n"
           "config.window_background_opacity = -0.5\n"
           "config.cursor_thickness = '2px'\n"
           "config.default_cursor_style = 13\n"
           "config.front_end = \"Web\\\"Gpu\"\n" +
           scheme_decorator() +
           "\n"
           "config.color_scheme = 'My \"own\" scheme'\n" +
           kEnd +
           "\n"
           "config.font_size=13\n"
           "return config\n",
       {"4 config.window_background_opacity not_writable", "5 config.cursor_thickness wrong_type",
        "6 config.default_cursor_style wrong_type", "7 config.front_end not_writable",
        "9 config.font_size not_paired"}},

      {"a string whose escapes make bytes outside UTF-8 never becomes an option",
       "local config = {}\n"
       "config.color_scheme = 'Dr\\xffacula'\n"
       "config.default_cursor_style = \"Steady\\204Bar\"\n"
       "return config\n",
       "local config = {}\n" + kStart + "\n" + scheme_decorator() +
           "\n"
           "config.color_scheme = 'Dr\\xffacula'\n" +
           kEnd +
           "\n"
           "config.default_cursor_style = \"Steady\\204Bar\"\n"
           "return config\n",
       {"3 config.default_cursor_style not_writable"}},

      {"a value not among the options joins them",
       "local config = {\n"
       "  color_scheme = [[Solarized Dark Higher Contrast]],\n"
       "  window_decorations = \"RESIZE|TITLE\";\n"
       "}\n"
       "return config\n",
       "local config = {\n"
       "  " +
           kStart + "\n  " + scheme_decorator(", Solarized Dark Higher Contrast") +
           "\n"
           "  color_scheme = [[Solarized Dark Higher Contrast]],\n"
           "  -- @ui:select(options=\"TITLE | RESIZE, RESIZE, TITLE, NONE, INTEGRATED_BUTTONS|RESIZE, RESIZE|TITLE\", "
           "tooltip=\"Window title bar and border; keep RESIZE to resize with the mouse\") type=string\n"
           "  window_decorations = \"RESIZE|TITLE\";\n"
           "  " +
           kEnd +
           "\n"
           "}\n"
           "return config\n",
       {}},

      {"nested settings tables; a key the scanner would confuse is left alone",
       "return {\n"
       "  font_size = 12,\n"
       "  window_padding = {\n"
       "    left = 8,\n"
       "    right = '1cell',\n"
       "  },\n"
       "  window_frame = {\n"
       "    font_size = 11,\n"
       "  },\n"
       "}\n",
       "return {\n"
       "  " +
           kStart + "\n  " + kFontSize +
           "\n"
           "  font_size = 12,\n"
           "  window_padding = {\n"
           "    " +
           kPaddingLeft +
           "\n"
           "    left = 8,\n"
           "    " +
           kEnd +
           "\n"
           "    right = '1cell',\n"
           "  },\n"
           "  window_frame = {\n"
           "    font_size = 11,\n"
           "  },\n"
           "}\n",
       {"5 right wrong_type", "8 font_size shared_key"}},

      {"values over several lines, comments, long strings and continued strings",
       "local config = wezterm.config_builder()\n"
       "config.font_size = math.max(\n"
       "  12, 13)\n"
       "--[[ config.initial_cols = 80\n"
       "config.initial_rows = 24 ]]\n"
       "local s = [==[\n"
       "config.max_fps = 60\n"
       "]==]\n"
       "config.color_scheme = wezterm.gui.get_appearance():find('Dark') and 'nord' or 'rose-pine'\n"
       "config.max_fps = 120 --[[ frames\n"
       "  per second ]]\n"
       "local t = 'one\\\n"
       "config.initial_cols = 80\\\n"
       "two'\n"
       "config.initial_rows = 30 -- rows\n"
       "return config\n",
       std::string("local config = wezterm.config_builder()\n")+
       "config.font_size = math.max(\n"
       "  12, 13)\n"
       "--[[ config.initial_cols = 80\n"
       "config.initial_rows = 24 ]]\n"
       "local s = [==[\n"
       "config.max_fps = 60\n"
       "]==]\n"
       "config.color_scheme = wezterm.gui.get_appearance():find('Dark') and 'nord' or 'rose-pine'\n"
           "config.max_fps = 120 --[[ frames\n"
           "  per second ]]\n"
           "local t = 'one\\\n"
           "config.initial_cols = 80\\\n"
           "two'\n" +
           kStart +
           "\n"
           "-- @ui:slider(min=10, max=100, step=1, tooltip=\"Rows of a new window\") type=int\n"
           "config.initial_rows = 30 -- rows\n" +
           kEnd +
           "\n"
           "return config\n",
       {"2 config.font_size multi_line", "9 config.color_scheme expression", "10 config.max_fps multi_line"}},

      {"nothing to annotate", "return {\n  enable_tab_bar = false,\n}\n", "return {\n  enable_tab_bar = false,\n}\n",
       {"2 enable_tab_bar boolean"}},
  };
}

// The text with the lines `added` (1-based, ascending) removed. When the
// removed line was the last one and had no line end, the line end that joined
// it to the one above goes with it.
std::string remove_lines(std::string_view text, const std::vector<std::size_t>& added) {
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t feed = text.find('\n', pos);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  std::string out;
  bool strip_last_end = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::ranges::find(added, i + 1) == added.end()) {
      out += lines[i];
    } else if (i + 1 == lines.size() && !lines[i].ends_with('\n')) {
      strip_last_end = true;
    } else if (i == 0 && lines[i].starts_with("\xEF\xBB\xBF")) {
      out += "\xEF\xBB\xBF";  // the byte-order mark is not the added line's
    }
  }
  if (strip_last_end) {
    if (out.ends_with("\r\n")) {
      out.resize(out.size() - 2);
    } else if (out.ends_with('\n')) {
      out.pop_back();
    }
  }
  return out;
}

class AnnotateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (widgets::registry::GLOBAL_REGISTRY().registered_types().value().empty()) {
      ASSERT_TRUE(widgets::implementations::register_core_widgets().has_value());
    }
  }
};

TEST_F(AnnotateTest, ExactOutput) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    auto result = annotate(c.input);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->text, c.output);
    std::vector<std::string> skipped;
    for (const Skipped& s : result->skipped) skipped.push_back(describe(s));
    EXPECT_EQ(skipped, c.skipped);
  }
}

// Only whole lines are added; a second run adds nothing; the result scans
// without a problem (validate --strict passes), every entry builds its widget,
// and the entries are the ones there were plus the ones annotated.
TEST_F(AnnotateTest, Properties) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    auto result = annotate(c.input);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(remove_lines(result->text, result->added_lines), c.input);
    const std::size_t marker_lines = result->markers_added ? 2 : 0;
    EXPECT_EQ(result->added_lines.size(), result->annotated.size() + marker_lines);

    auto again = annotate(result->text);
    ASSERT_TRUE(again.has_value()) << again.error().message();
    EXPECT_EQ(again->text, result->text);
    EXPECT_TRUE(again->annotated.empty());

    if (result->annotated.empty()) continue;
    EXPECT_FALSE(inspect::has_findings(result->text)) << "validate --strict would fail";
    auto scan = parser::scan_annotations(result->text);
    ASSERT_TRUE(scan.has_value()) << scan.error().message();
    for (const parser::ScanProblem& problem : scan->problems) ADD_FAILURE() << problem.line << ": " << problem.message;
    const auto before = parser::scan_annotations(c.input);
    const std::size_t existing = before ? before->entries.size() : 0;
    EXPECT_EQ(scan->entries.size(), existing + result->annotated.size());
    for (const parser::ConfigEntry& entry : scan->entries) {
      auto widget = widgets::factory::WidgetFactory::create_from_entry(entry);
      EXPECT_TRUE(widget.has_value()) << entry.key << " = " << entry.value << ": " << widget.error().message();
    }
  }
}

TEST_F(AnnotateTest, ReportsWhatItAnnotated) {
  auto result = annotate(cases()[0].input);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->annotated.size(), 3u);
  EXPECT_EQ(result->annotated[0].key, "config.font_size");
  EXPECT_EQ(result->annotated[0].setting, "font_size");
  EXPECT_EQ(result->annotated[0].line, 4u);
  EXPECT_EQ(result->annotated[0].control, Control::Slider);
  EXPECT_EQ(result->annotated[1].control, Control::Select);
  EXPECT_EQ(result->annotated[2].setting, "colors.background");
  EXPECT_EQ(result->annotated[2].control, Control::ColorPicker);
  EXPECT_EQ(result->added_lines, (std::vector<std::size_t>{4, 5, 7, 12, 14}));
}

// Each row of the settings table, with a value its control holds, gets a
// decorator that parses and builds its widget.
TEST_F(AnnotateTest, EveryKnownSettingBuildsItsWidget) {
  std::size_t annotated = 0;
  for (const settings::KnownSetting& setting : settings::known_settings()) {
    std::string value;
    switch (setting.control) {
      case Control::Slider: value = std::to_string(static_cast<long>(setting.max)); break;
      case Control::Select: value = "'" + std::string(setting.options.substr(0, setting.options.find(','))) + "'"; break;
      case Control::ColorPicker: value = "\"#0a0B0c\""; break;
      default: continue;
    }
    SCOPED_TRACE(std::string(setting.name) + " = " + value);
    auto result = annotate("local config = {}\nconfig." + std::string(setting.name) + " = " + value + "\n");
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->annotated.size(), 1u);
    auto scan = parser::scan_annotations(result->text);
    ASSERT_TRUE(scan.has_value());
    ASSERT_EQ(scan->entries.size(), 1u);
    EXPECT_TRUE(scan->entries[0].annotation.params.contains("tooltip"));
    auto widget = widgets::factory::WidgetFactory::create_from_entry(scan->entries[0]);
    EXPECT_TRUE(widget.has_value()) << widget.error().message();
    ++annotated;
  }
  EXPECT_EQ(annotated, 65u);  // 34 sliders, 21 selects, 10 colour pickers
}

TEST_F(AnnotateTest, RefusesMarkersTheScannerRefuses) {
  const std::pair<std::string, std::string> cases[] = {
      {"-- <<TUNER-START>>\nconfig.font_size = 13\n", "Config error: The file has a tuner start marker but no end marker"},
      {"config.font_size = 13\n-- <<TUNER-END>>\n", "Config error: The file has a tuner end marker but no start marker"},
      {"-- <<TUNER-END>>\n-- <<TUNER-START>>\n", "Config error: Invalid tuner marker positions"},
  };
  for (const auto& [text, message] : cases) {
    auto result = annotate(text);
    ASSERT_FALSE(result.has_value()) << text;
    EXPECT_EQ(result.error().message(), message);
  }
}

}  // namespace
}  // namespace dialsmith_core::annotate
