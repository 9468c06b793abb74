// End-to-end: `dialsmith inspect FILE` prints one JSON document on standard
// output and nothing else; a file that does not scan still gets its document
// and ends with status 1; an unreadable file is an error report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e_cases.h"

namespace dialsmith::testing {
namespace {

namespace fs = std::filesystem;

// Runs inspect and parses its standard output, which must be the document
// and one line break.
nlohmann::json inspect(const std::string& file, int status = 0) {
  const RunResult result = run_dialsmith({"inspect", file});
  EXPECT_EQ(result.status, status) << file;
  EXPECT_EQ(result.err, "") << file;
  EXPECT_TRUE(result.out.ends_with("}\n")) << result.out;
  return nlohmann::json::parse(result.out, nullptr, /*allow_exceptions=*/false);
}

TEST(Inspect, ExactOutputAndStatus) {
  const std::string one = fixture("one_widget.lua");
  const std::string missing = fixture("missing.lua");
  const Case cases[] = {
      {"one widget", {"inspect", one},
       "{\n"
       "  \"file\": \"" + one + "\",\n"
       "  \"error\": null,\n"
       "  \"widgets\": [\n"
       "    {\n"
       "      \"id\": \"widget-font-size\",\n"
       "      \"kind\": \"slider\",\n"
       "      \"key\": \"config.font_size\",\n"
       "      \"setting\": \"font_size\",\n"
       "      \"label\": \"Font size\",\n"
       "      \"tooltip\": null,\n"
       "      \"description\": \"Base text size; fractional sizes are fine.\",\n"
       "      \"category\": \"Fonts\",\n"
       "      \"default\": \"12.0\",\n"
       "      \"documentation\": \"https://wezterm.org/config/lua/config/font_size.html\",\n"
       "      \"enabled\": true,\n"
       "      \"value\": 14.0,\n"
       "      \"line\": 3,\n"
       "      \"decorator_line\": 2,\n"
       "      \"occurrences\": 1,\n"
       "      \"editable\": true,\n"
       "      \"not_editable_reason\": null,\n"
       "      \"render_data\": {\n"
       "        \"slider\": {\n"
       "          \"current_value\": 14.0,\n"
       "          \"is_integer\": true,\n"
       "          \"max\": 72.0,\n"
       "          \"min\": 8.0,\n"
       "          \"precision\": 0,\n"
       "          \"step\": 1.0\n"
       "        }\n"
       "      }\n"
       "    }\n"
       "  ],\n"
       "  \"problems\": []\n"
       "}\n"},
      // Colour never reaches the document, even when forced.
      {"forced colour", {"inspect", fixture("empty_region.lua")},
       "{\n  \"file\": \"" + fixture("empty_region.lua") +
           "\",\n  \"error\": null,\n  \"widgets\": [],\n  \"problems\": []\n}\n",
       0, "", kForceColor},
      {"scan failure", {"inspect", fixture("no_markers.lua")},
       "{\n  \"file\": \"" + fixture("no_markers.lua") +
           "\",\n  \"error\": \"Config error: No tuner start marker found in configuration\",\n"
           "  \"widgets\": [],\n  \"problems\": []\n}\n",
       1},
      {"unreadable", {"inspect", missing}, "", 1,
       "Error: Failed to read configuration file\n\nCaused by:\n    No such file or directory (os error 2)\n"},
  };
  check_cases(cases);
}

TEST(Inspect, Example) {
  const nlohmann::json doc = inspect(example("wezterm.lua"));
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc["file"], example("wezterm.lua"));
  EXPECT_EQ(doc["error"], nullptr);
  EXPECT_EQ(doc["problems"], nlohmann::json::array());
  struct Expected {
    std::string id;
    std::string kind;
    int line;
    nlohmann::json value;
  };
  const std::vector<Expected> expected = {
      {"widget-font-size", "slider", 20, 13.0},
      {"widget-line-height", "slider", 23, 1.15},
      {"widget-color-scheme", "select", 28, "Tokyo Night"},
      {"widget-colors-background", "color_picker", 32, "#1a1b26"},
      {"ui-tab-bar-theme", "theme_selector", 35, "tokyonight"},
  };
  ASSERT_EQ(doc["widgets"].size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const nlohmann::json& widget = doc["widgets"][i];
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(widget["id"], expected[i].id);
    EXPECT_EQ(widget["kind"], expected[i].kind);
    EXPECT_EQ(widget["line"], expected[i].line);
    EXPECT_EQ(widget["value"], expected[i].value);
    EXPECT_EQ(widget["editable"], true);
    EXPECT_TRUE(widget["render_data"].contains(expected[i].kind));
  }
  EXPECT_EQ(doc["widgets"][0]["tooltip"], "Font size in points");
}

// The scanner's findings go into the document, never onto the output as log
// lines, in line order with their kinds.
TEST(Inspect, ProblemsInTheDocument) {
  nlohmann::json doc = inspect(fixture("problems.lua"));
  ASSERT_TRUE(doc.is_object());
  // WezTerm's rules are check_e2e_test's; here the scan's and widgets' problems.
  nlohmann::json own = nlohmann::json::array();
  for (const nlohmann::json& problem : doc["problems"]) {
    if (!problem["kind"].get<std::string>().starts_with("wezterm_")) own.push_back(problem);
  }
  doc["problems"] = own;
  struct Expected {
    int line;
    std::string kind;
    nlohmann::json key;
  };
  const std::vector<Expected> expected = {
      {3, "decorator_failed", nullptr},
      {7, "widget_failed", "config.window_background_opacity"},
      {12, "decorator_failed", nullptr},
      {15, "no_assignment", nullptr},
  };
  ASSERT_EQ(doc["problems"].size(), expected.size()) << doc["problems"].dump(2);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(doc["problems"][i]["line"], expected[i].line) << i;
    EXPECT_EQ(doc["problems"][i]["kind"], expected[i].kind) << i;
    EXPECT_EQ(doc["problems"][i]["key"], expected[i].key) << i;
  }
  EXPECT_EQ(doc["problems"][2]["message"], "Parse error at position 11: Expected value, got RPAREN");
  ASSERT_EQ(doc["widgets"].size(), 1u);
  EXPECT_EQ(doc["widgets"][0]["id"], "widget-color-scheme");
}

TEST(Inspect, NotEditableAndDuplicates) {
  const nlohmann::json plain = inspect(fixture("not_editable.lua"));
  ASSERT_EQ(plain["widgets"].size(), 1u);
  EXPECT_EQ(plain["widgets"][0]["value"], "wezterm.font(\"JetBrains Mono\")");
  EXPECT_EQ(plain["widgets"][0]["editable"], false);
  EXPECT_TRUE(plain["widgets"][0]["not_editable_reason"].is_string());

  // config.font_size and config.font.size would share an id but set two
  // settings: two widgets, each with an id of its own.
  const nlohmann::json doubled = inspect(fixture("duplicate_ids.lua"));
  ASSERT_EQ(doubled["widgets"].size(), 3u);
  EXPECT_EQ(doubled["widgets"][0]["id"], "widget-font-size");
  EXPECT_EQ(doubled["widgets"][2]["id"], "widget-font--size");
  EXPECT_EQ(doubled["widgets"][2]["key"], "config.font.size");
  EXPECT_EQ(doubled["widgets"][2]["value"], 16.0);
}

// Every widget names the setting it sets, whatever the style: table style
// nested three deep, equal bare keys under different tables, a local data
// table that is not the configuration, and one setting assigned twice.
TEST(Inspect, SettingPaths) {
  struct Expected {
    std::string id;
    std::string key;
    nlohmann::json setting;
    nlohmann::json value;
    int line;
    int occurrences;
  };
  const std::vector<std::pair<std::string, std::vector<Expected>>> files = {
      {"paths/table.lua",
       {
           {"font-size-line-6", "font_size", nullptr, 20.0, 6, 1},
           {"widget-font-size", "font_size", "font_size", 14.0, 27, 2},
           {"foreground", "foreground", "colors.foreground", "#c0caf5", 14, 1},
           {"widget-colors--tab-bar--active-tab--bg-color", "bg_color", "colors.tab_bar.active_tab.bg_color",
            "#7aa2f7", 18, 1},
           {"widget-colors--tab-bar--inactive-tab--bg-color", "bg_color", "colors.tab_bar.inactive_tab.bg_color",
            "#1a1b26", 22, 1},
       }},
      {"paths/builder.lua",
       {
           {"widget-colors-foreground", "config.colors.foreground", "colors.foreground", "#c0caf5", 5, 1},
           {"widget-window-background-opacity", "config.window_background_opacity", "window_background_opacity", 0.9,
            7, 1},
           {"widget-font-size", "config.font_size", "font_size", 13.0, 9, 1},
       }},
  };
  for (const auto& [name, expected] : files) {
    SCOPED_TRACE(name);
    const nlohmann::json doc = inspect(fixture(name));
    ASSERT_EQ(doc["widgets"].size(), expected.size()) << doc.dump(2);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const nlohmann::json& widget = doc["widgets"][i];
      SCOPED_TRACE(expected[i].id);
      EXPECT_EQ(widget["id"], expected[i].id);
      EXPECT_EQ(widget["key"], expected[i].key);
      EXPECT_EQ(widget["setting"], expected[i].setting);
      EXPECT_EQ(widget["value"], expected[i].value);
      EXPECT_EQ(widget["line"], expected[i].line);
      EXPECT_EQ(widget["occurrences"], expected[i].occurrences);
    }
  }
}

// A table-style file with a byte-order mark and CRLF line ends: lines count
// as an editor shows them, literals read without their separator, comment and
// quotes, and a call is shown but not editable.
TEST(Inspect, TableStyleWithBomAndCrlf) {
  const nlohmann::json doc = inspect(fixture("table_crlf_bom.lua"));
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc["problems"], nlohmann::json::array());
  struct Expected {
    std::string key;
    nlohmann::json value;
    int line;
    bool editable;
  };
  const std::vector<Expected> expected = {
      {"font_size", 13.0, 5, true},
      {"color_scheme", "Dracula", 7, true},
      {"font", "wezterm.font(\"Fira Code\"),", 9, false},
  };
  ASSERT_EQ(doc["widgets"].size(), expected.size()) << doc.dump(2);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const nlohmann::json& widget = doc["widgets"][i];
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(widget["key"], expected[i].key);
    EXPECT_EQ(widget["value"], expected[i].value);
    EXPECT_EQ(widget["line"], expected[i].line);
    EXPECT_EQ(widget["decorator_line"], expected[i].line - 1);
    EXPECT_EQ(widget["editable"], expected[i].editable);
    EXPECT_EQ(widget["not_editable_reason"].is_null(), expected[i].editable);
  }
}

// Control characters of the file are escaped by the JSON writer: the bytes
// never reach the terminal raw, and a JSON reader gets them back.
// The toggle, font and colour scheme kinds describe themselves like the
// others: kind, value and their render record (a known scheme's palette, an
// unknown one's null).
TEST(Inspect, NewKinds) {
  const nlohmann::json document = inspect(fixture("new_kinds.lua"));
  const nlohmann::json& widgets = document.at("widgets");
  ASSERT_EQ(widgets.size(), 4u);
  EXPECT_EQ(widgets[0].at("kind"), "toggle");
  EXPECT_EQ(widgets[0].at("value"), false);
  EXPECT_EQ(widgets[0].at("render_data"), nlohmann::json::parse(
      R"({"toggle": {"current_value": false, "off_label": "Hidden", "on_label": "Shown"}})"));
  EXPECT_EQ(widgets[1].at("kind"), "font");
  EXPECT_EQ(widgets[1].at("render_data"), nlohmann::json::parse(
      R"({"font": {"current_value": "JetBrains Mono", "family": "JetBrains Mono", "italic": false, "weight": "Bold"}})"));
  const nlohmann::json& scheme = widgets[2].at("render_data").at("color_scheme");
  EXPECT_EQ(widgets[2].at("kind"), "color_scheme");
  EXPECT_EQ(scheme.at("current_value"), "Dracula (Official)");
  EXPECT_EQ(scheme.at("known"), true);
  EXPECT_EQ(scheme.at("palette").at("background"), "#282a36");
  EXPECT_EQ(scheme.at("palette").at("ansi").size(), 8u);
  EXPECT_EQ(scheme.at("palette").at("brights").size(), 8u);
  const nlohmann::json& custom = widgets[3].at("render_data").at("color_scheme");
  EXPECT_EQ(custom.at("palette"), nullptr);
  EXPECT_EQ(custom.at("allow_custom"), true);
  for (const nlohmann::json& widget : widgets) EXPECT_EQ(widget.at("editable"), true) << widget.at("id");
}

// A font widget says whether its family is installed here; a family that is
// not is still a value (the file may travel), just marked.
TEST(Inspect, FontFamilyInstalledOrNot) {
  const fs::path dir = fs::temp_directory_path() / ("dialsmith-fonts-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "wezterm.lua";
  std::ofstream(file) << "local wezterm = require 'wezterm'\nlocal config = {}\n-- <<TUNER-START>>\n"
                         "-- @ui:font\nconfig.font = wezterm.font('No Such Family 1234')\n"
                         "-- <<TUNER-END>>\nreturn config\n";
  const nlohmann::json doc = inspect(file.string());
  fs::remove_all(dir);
  ASSERT_EQ(doc["widgets"].size(), 1u) << doc.dump(2);
  EXPECT_EQ(doc["widgets"][0]["value"], "No Such Family 1234");
  EXPECT_EQ(doc["widgets"][0]["installed"], false);
  EXPECT_EQ(doc["widgets"][0]["editable"], true);
}

TEST(Inspect, ControlCharactersAreEscaped) {
  const RunResult result = run_dialsmith({"inspect", fixture("control_chars.lua")});
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(result.out.find('\x07'), std::string::npos);
  const nlohmann::json doc = nlohmann::json::parse(result.out);
  ASSERT_GE(doc["problems"].size(), 1u);
  EXPECT_EQ(doc["problems"][0]["decorator"],
            "-- @ui:select(label=\"\x1b]0;pwned\x07\x1b[31mred\u009b2J\f\x7f\")");
}

}  // namespace
}  // namespace dialsmith::testing
