/*
 * Runs the annotate engine over whole Lua configurations and checks four things: the verdict for
 * each assignment, the exact decorator text, a set of properties that must hold for any input, and
 * that malformed tuner markers are refused. verdicts merges annotated and skipped assignments into
 * one list ordered by line, so each case can state its expectation as plain strings. remove_lines
 * strips the added lines so the output can be compared byte for byte with the input. The fixture
 * registers the core widgets once per suite, before any test builds widgets from scanned entries.
 */
#include "dialsmith_core/annotate/annotate.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dialsmith_core/inspect/inspect.h"
#include "dialsmith_core/model/settings_reference.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/factory.h"
#include "dialsmith_core/widgets/kinds/core.h"
#include "dialsmith_core/widgets/registry.h"

namespace dialsmith_core::annotate {
namespace {

// What annotate did with one assignment: "line key kind" for a decorator,
// "line key reason" for a skip.
std::vector<std::string> verdicts(const AnnotateResult& result) {
  // Both result lists go into one list of (line, text) pairs so that decorators and skips can be
  // put in file order together.
  std::vector<std::pair<std::size_t, std::string>> lines;
  for (const Annotated& a : result.annotated) lines.emplace_back(a.line, a.key + " " + std::string(control_id(a.control)));
  for (const Skipped& s : result.skipped) lines.emplace_back(s.line, s.key + " " + std::string(reason_id(s.reason)));
  // The sort compares only the line, and it is stable, so entries on the same line keep their
  // insertion order: annotated entries first, then skipped ones.
  std::ranges::stable_sort(lines, {}, &std::pair<std::size_t, std::string>::first);
  std::vector<std::string> out;
  for (const auto& [line, text] : lines) out.push_back(std::to_string(line) + " " + text);
  return out;
}

struct Case {
  const char* name;
  std::string input;
  // The expected output of verdicts(), one "line key id" string per assignment that got a
  // decorator or a skip.
  std::vector<std::string> verdicts;  // in file order
};

// Real configurations in every style; each runs through the properties too.
std::vector<Case> cases() {
  // Expected line numbers are 1-based lines of the input before any decorator is inserted.
  // Assignments inside a local data table get no verdict at all, such as font_size under presets
  // in the third case.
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
       "config.font_antialias = \"Subpixel\"\n"
       "config.frobnicate = 3\n"
       "\n"
       "return config\n",
       {"4 config.font_size slider", "5 config.color_scheme color_scheme", "6 config.enable_tab_bar toggle",
        "7 config.font font", "9 config.colors.background color_picker",
        "10 config.colors.cursor_bg colour_notation", "11 config.font_antialias removed_setting",
        "12 config.frobnicate unknown_setting"}},

      {"table style with CRLF, tabs, single quotes, trailing comments and nested tables",
       "local wezterm = require 'wezterm'\r\n"
       "return {\r\n"
       "\tfont_size = 13, -- points\r\n"
       "\tdefault_cursor_style = 'BlinkingBar',\r\n"
       "\tinitial_cols = 80.5,\r\n"
       "\tcolors = {\r\n"
       "\t\tforeground = '#c0caf5', -- text\r\n"
       "\t\tbackground = '#1a1b26ff',\r\n"
       "\t\ttab_bar = { active_tab = {\r\n"
       "\t\t\tbg_color = '#7aa2f7',\r\n"
       "\t\t} },\r\n"
       "\t},\r\n"
       "\twindow_padding = {\r\n"
       "\t\tleft = '1cell',\r\n"
       "\t\tright = 8,\r\n"
       "\t},\r\n"
       "\tkeys = {\r\n"
       "\t\t{ key = 'a', mods = 'CTRL', action = wezterm.action.Nop },\r\n"
       "\t},\r\n"
       "\tset_environment_variables = {\r\n"
       "\t\tTERM = 'xterm-256color',\r\n"
       "\t},\r\n"
       "\thide_tab_bar_if_only_one_tab = true,\r\n"
       "}\r\n",
       {"3 font_size slider", "4 default_cursor_style select", "5 initial_cols wrong_type", "7 foreground color_picker",
        "8 background colour_notation", "10 bg_color color_picker", "14 left select", "15 right slider",
        "17 keys table", "20 set_environment_variables table", "23 hide_tab_bar_if_only_one_tab toggle"}},

      {"byte-order mark, no final line end, a local data table and a value over two lines",
       "\xEF\xBB\xBFlocal presets = { focus = {\n"
       "  font_size = 20,\n"
       "} }\n"
       "local config = {}\n"
       "config.line_height = 1.1\n"
       "config.window_background_opacity = 0.9 +\n"
       "  0.05\n"
       "config.default_workspace = \"main\"\n"
       "return config",
       {"5 config.line_height slider", "6 config.window_background_opacity expression",
        "8 config.default_workspace select"}},
  };
}


// The text with the lines `added` (1-based, ascending) removed. When the
// removed line was the last one and had no line end, the line end that joined
// it to the one above goes with it.
std::string remove_lines(std::string_view text, const std::vector<std::size_t>& added) {
  // Each piece keeps its own '\n' and any '\r' before it, so joining the kept pieces rebuilds the
  // original bytes exactly. A final line with no line end becomes a piece of its own.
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
    // added holds 1-based line numbers, hence i + 1. The search is linear for every line.
    if (std::ranges::find(added, i + 1) == added.end()) {
      out += lines[i];
    } else if (i + 1 == lines.size() && !lines[i].ends_with('\n')) {
      // An added last line with no line end means a line end was put on the line above to join
      // them. The flag removes that line end from the output afterwards.
      strip_last_end = true;
    } else if (i == 0 && lines[i].starts_with("\xEF\xBB\xBF")) {
      // When annotate inserts above the first line, the byte-order mark stays at the front of the
      // file and so ends up on the added line. It is written back here because it belongs to the
      // input.
      out += "\xEF\xBB\xBF";  // the byte-order mark is not the added line's
    }
  }
  if (strip_last_end) {
    // "\r\n" is checked before '\n' so a CRLF file loses both bytes; checking '\n' alone would
    // leave a stray '\r'.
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
    // The registry is global and shared across suites, so the core widgets are registered only
    // when nothing is registered yet, which keeps them from being registered twice.
    if (widgets::registry::GLOBAL_REGISTRY().registered_types().value().empty()) {
      ASSERT_TRUE(widgets::implementations::register_core_widgets().has_value());
    }
  }
};

TEST_F(AnnotateTest, VerdictPerAssignment) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    auto result = annotate(c.input);
    // An ASSERT inside the loop ends the whole test, so a case that fails to annotate stops the
    // cases after it.
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(verdicts(*result), c.verdicts);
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
    // Removing exactly the reported lines must give back the input byte for byte, which shows that
    // annotate only inserted whole lines.
    EXPECT_EQ(remove_lines(result->text, result->added_lines), c.input);
    // When markers are added they account for two of the added lines; every other added line is
    // one decorator.
    const std::size_t marker_lines = result->markers_added ? 2 : 0;
    EXPECT_EQ(result->added_lines.size(), result->annotated.size() + marker_lines);

    // Annotating the output again must leave it unchanged and annotate nothing, since each setting
    // already carries its decorator.
    auto again = annotate(result->text);
    ASSERT_TRUE(again.has_value()) << again.error().message();
    EXPECT_EQ(again->text, result->text);
    EXPECT_TRUE(again->annotated.empty());

    // With nothing annotated there is no new entry to scan or build, so the remaining checks are
    // skipped.
    if (result->annotated.empty()) continue;
    EXPECT_FALSE(inspect::has_findings(result->text)) << "validate --strict would fail";
    auto scan = parser::scan_annotations(result->text);
    ASSERT_TRUE(scan.has_value()) << scan.error().message();
    for (const parser::ScanProblem& problem : scan->problems) ADD_FAILURE() << problem.line << ": " << problem.message;
    const auto before = parser::scan_annotations(c.input);
    // An input that fails to scan counts as having no entries.
    const std::size_t existing = before ? before->entries.size() : 0;
    // The entry count must grow by exactly one for each annotated assignment; skipped assignments
    // add no entry.
    EXPECT_EQ(scan->entries.size(), existing + result->annotated.size());
    for (const parser::ConfigEntry& entry : scan->entries) {
      auto widget = widgets::factory::WidgetFactory::create_from_entry(entry);
      EXPECT_TRUE(widget.has_value()) << entry.key << " = " << entry.value << ": " << widget.error().message();
    }
  }
}

// The exact decorators of each kind, from the reference: its range, its exact
// values, its description as the tooltip.
TEST_F(AnnotateTest, Decorators) {
  // Each line is run as the only assignment after "local config = {}". The second color_scheme
  // case gets allow_custom=true because 'My Own' is not a scheme found by find_color_scheme.
  const std::pair<std::string, std::string> cases[] = {
      {"config.font_size = 13",
       R"x(-- @ui:slider(min=6, max=36, step=0.5, tooltip="Base text size; fractional sizes are fine."))x"},
      {"config.initial_cols = 500",
       R"x(-- @ui:slider(min=40, max=500, step=1, tooltip="Width of new windows in text columns.") type=int)x"},
      {"config.default_cursor_style = 'SteadyBar'",
       R"x(-- @ui:select(options="BlinkingBlock, SteadyBlock, BlinkingUnderline, SteadyUnderline, BlinkingBar, SteadyBar", tooltip="Cursor shape and blinking used unless a program asks for another.") type=string)x"},
      {"config.use_fancy_tab_bar = false",
       R"x(-- @ui:toggle(tooltip="Native-looking tab bar with a proportional font; false gives the retro text bar.") type=bool)x"},
      {"config.color_scheme = 'Tokyo Night'",
       R"x(-- @ui:color_scheme(tooltip="Name of a built-in or custom colour scheme; case-sensitive.") type=string)x"},
      {"config.color_scheme = 'My Own'",
       R"x(-- @ui:color_scheme(allow_custom=true, tooltip="Name of a built-in or custom colour scheme; case-sensitive.") type=string)x"},
      {"config.font = wezterm.font('JetBrains Mono', { weight = 'Bold' })",
       R"x(-- @ui:font(tooltip="Main font and its fallbacks, written with wezterm.font(...) or wezterm.font_with_fallback(...).") type=string)x"},
      {"config.colors.tab_bar.active_tab.bg_color = '#7aa2f7'",
       R"x(-- @ui:color_picker(format="hex", tooltip="Background of the focused tab.") type=color)x"},
  };
  for (const auto& [line, decorator] : cases) {
    SCOPED_TRACE(line);
    auto result = annotate("local config = {}\n" + line + "\n");
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->annotated.size(), 1u);
    EXPECT_EQ(result->annotated[0].decorator, decorator);
  }
}

// Each setting of the reference with a one-literal type, given a value its
// control holds, gets a decorator that parses and builds its widget.
TEST_F(AnnotateTest, EveryReferenceSettingBuildsItsWidget) {
  std::size_t annotated = 0;
  for (const model::SettingReference& setting : model::settings_reference()) {
    std::string value;
    switch (setting.type) {
      case model::SettingType::Boolean: value = "true"; break;
      case model::SettingType::Integer:
      // "1" is plain digits, so integer settings pass the slider's check that an integer is
      // written only with digits.
      case model::SettingType::Number: value = "1"; break;
      case model::SettingType::Enum:
        // An enumeration is tried only if its first value contains a non-digit; that value,
        // quoted, becomes the sample. An empty first value also has no non-digit, so it is skipped
        // too.
        if (setting.values.empty() || setting.values[0].find_first_not_of("0123456789") == std::string_view::npos) continue;
        value = "'" + std::string(setting.values[0]) + "'";
        break;
      // Mixed-case hex digits check that both cases count as a hex colour.
      case model::SettingType::Color: value = "\"#0a0B0c\""; break;
      // The same name serves every string setting: color_scheme gets the scheme chooser, and any
      // other string setting gets a select that allows custom text and lists this value.
      case model::SettingType::String: value = "'Tokyo Night'"; break;
      default: continue;
    }
    if (model::is_reference_table(setting.path)) continue;
    SCOPED_TRACE(std::string(setting.path) + " = " + value);
    auto result = annotate("local config = {}\nconfig." + std::string(setting.path) + " = " + value + "\n");
    ASSERT_TRUE(result.has_value());
    // On failure the message shows the first skip reason's id.
    ASSERT_EQ(result->annotated.size(), 1u) << (result->skipped.empty() ? "" : reason_id(result->skipped[0].reason));
    auto scan = parser::scan_annotations(result->text);
    ASSERT_TRUE(scan.has_value());
    ASSERT_EQ(scan->entries.size(), 1u) << result->text;
    auto widget = widgets::factory::WidgetFactory::create_from_entry(scan->entries[0]);
    EXPECT_TRUE(widget.has_value()) << widget.error().message();
    ++annotated;
  }
  // A lower bound on the number of settings annotated, so the loop cannot pass by skipping nearly
  // every setting.
  EXPECT_GT(annotated, 200u);
}

TEST_F(AnnotateTest, RefusesMarkersTheScannerRefuses) {
  // In each case the markers are unmatched or in the wrong order. annotate must fail with the
  // scanner's exact message, which starts with the "Config error: " prefix from
  // DialsmithError::config.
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
