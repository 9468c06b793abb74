#include "dialsmith_core/inspect/inspect.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialsmith_core/widgets/kinds/core.h"
#include "dialsmith_core/widgets/registry.h"

namespace dialsmith_core::inspect {
namespace {

// The problems of a document without the findings of WezTerm's rules, which
// check_test covers: the scan's and the widgets' own.
nlohmann::json scan_problems(const nlohmann::json& doc) {
  nlohmann::json kept = nlohmann::json::array();
  for (const nlohmann::json& problem : doc["problems"]) {
    if (!problem["kind"].get<std::string>().starts_with("wezterm_")) kept.push_back(problem);
  }
  return kept;
}

class InspectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (widgets::registry::GLOBAL_REGISTRY().registered_types().value().empty()) {
      ASSERT_TRUE(widgets::implementations::register_core_widgets().has_value());
    }
  }
};

std::string region(const std::string& body) { return "-- <<TUNER-START>>\n" + body + "-- <<TUNER-END>>\n"; }

nlohmann::json parsed(const std::string& text, const InspectOptions& options = {.file = "f.lua", .version = std::nullopt}) {
  return nlohmann::json::parse(inspect_document(text, options));
}

// The whole layout once, byte for byte: member order, indentation, numbers
// through our writer, null for an absent tooltip and reason.
TEST_F(InspectTest, DocumentLayout) {
  const std::string text = region("-- @ui:slider(min=8, max=72, step=2)\nconfig.font_size = 14\n");
  EXPECT_EQ(inspect_document(text, {.file = "dir/wezterm.lua", .version = "00ff"}),
            R"({
  "file": "dir/wezterm.lua",
  "version": "00ff",
  "error": null,
  "widgets": [
    {
      "id": "widget-font-size",
      "kind": "slider",
      "key": "config.font_size",
      "setting": "font_size",
      "label": "Font size",
      "tooltip": null,
      "description": "Base text size; fractional sizes are fine.",
      "category": "Fonts",
      "default": "12.0",
      "documentation": "https://wezterm.org/config/lua/config/font_size.html",
      "enabled": true,
      "value": 14.0,
      "line": 3,
      "decorator_line": 2,
      "occurrences": 1,
      "editable": true,
      "not_editable_reason": null,
      "render_data": {
        "slider": {
          "current_value": 14.0,
          "is_integer": false,
          "max": 72.0,
          "min": 8.0,
          "precision": 0,
          "step": 2.0
        }
      }
    }
  ],
  "problems": []
})");
}

TEST_F(InspectTest, ScanErrorLeavesListsEmpty) {
  const nlohmann::json doc = parsed("config.font_size = 14\n");
  EXPECT_EQ(doc["error"], "Config error: No tuner start marker found in configuration");
  EXPECT_EQ(doc["widgets"], nlohmann::json::array());
  EXPECT_EQ(doc["problems"], nlohmann::json::array());
  EXPECT_FALSE(doc.contains("version"));
}

// Every kind of problem, in line order, whatever stage found it.
TEST_F(InspectTest, ProblemsInLineOrder) {
  const std::string text = region(
      "-- @ui:slider(min=0, max=1)\n"            // 2: widget below fails (line 3)
      "config.opacity = \"high\"\n"              // 3
      "-- @ui:slider\n"                          // 4: fails to parse
      "config.font_size = 14\n"                  // 5
      "-- @ui:select(options=\"A, B\")\n"        // 6: followed by a decorator,
      "-- @ui:slider(min=1, max=2)\n"            // 7: which it takes along
      "-- @ui:slider(min=1, max=2)\n"            // 8: not an assignment below
      "local x\n"                                // 9
      "-- @ui:slider(min=1, max=2)\n");          // 10: nothing below
  const nlohmann::json problems = scan_problems(parsed(text));
  struct Expected {
    int line;
    std::string kind;
    nlohmann::json key;
    std::string decorator;
  };
  const std::vector<Expected> expected = {
      {3, "widget_failed", "config.opacity", "-- @ui:slider(min=0, max=1)"},
      {4, "decorator_failed", nullptr, "-- @ui:slider"},
      {6, "followed_by_decorator", nullptr, "-- @ui:select(options=\"A, B\")"},
      {8, "not_an_assignment", nullptr, "-- @ui:slider(min=1, max=2)"},
      {10, "no_assignment", nullptr, "-- @ui:slider(min=1, max=2)"},
  };
  ASSERT_EQ(problems.size(), expected.size()) << problems.dump(2);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].kind);
    EXPECT_EQ(problems[i]["line"], expected[i].line);
    EXPECT_EQ(problems[i]["kind"], expected[i].kind);
    EXPECT_EQ(problems[i]["key"], expected[i].key);
    EXPECT_EQ(problems[i]["decorator"], expected[i].decorator);
    EXPECT_TRUE(problems[i]["message"].is_string() && !problems[i]["message"].get<std::string>().empty());
  }
  EXPECT_EQ(problems[0]["message"], "Invalid parameter value for 'value': cannot parse '\"high\"' as number");
  EXPECT_EQ(problems[1]["message"], "Missing required parameter: min/max for slider");
}

// One widget per setting, where the setting first appears, built from its
// last assignment (the one Lua uses). Keys whose ids would meet but set
// different settings are two widgets with ids of their paths.
TEST_F(InspectTest, OneWidgetPerSetting) {
  const std::string text = region(
      "-- @ui:slider(min=8, max=72)\n"
      "config.font_size = 12\n"
      "-- @ui:select(options=\"Dark, Light\") type=string\n"
      "config.color_scheme = \"Dark\"\n"
      "-- @ui:slider(min=8, max=72)\n"
      "config.font.size = 16\n"
      "-- @ui:slider(min=8, max=72)\n"
      "config.font_size = 14\n");
  const nlohmann::json widgets = parsed(text)["widgets"];
  ASSERT_EQ(widgets.size(), 3u) << widgets.dump(2);
  EXPECT_EQ(widgets[0]["id"], "widget-font-size");
  EXPECT_EQ(widgets[0]["setting"], "font_size");
  EXPECT_EQ(widgets[0]["value"], 14.0);
  EXPECT_EQ(widgets[0]["line"], 9);
  EXPECT_EQ(widgets[0]["decorator_line"], 8);
  EXPECT_EQ(widgets[0]["occurrences"], 2);
  EXPECT_EQ(widgets[1]["id"], "widget-color-scheme");
  EXPECT_EQ(widgets[1]["occurrences"], 1);
  EXPECT_EQ(widgets[2]["id"], "widget-font--size");
  EXPECT_EQ(widgets[2]["setting"], "font.size");
  EXPECT_EQ(widgets[2]["key"], "config.font.size");
  EXPECT_EQ(widgets[2]["occurrences"], 1);
}

// A scheme the configuration defines itself is previewed like a built-in
// one: its palette (colours as written, "#abc" in X11's meaning, an
// expression left out) as the current one and beside its name in the list.
TEST_F(InspectTest, OwnSchemeCarriesItsPalette) {
  const std::string text =
      "local wezterm = require 'wezterm'\n"
      "local config = {}\n"
      "config.color_schemes = {\n"
      "  ['My Theme'] = {\n"
      "    background = '#101010', foreground = \"#C0C0C0\", cursor_bg = '#abc',\n"
      "    selection_bg = wezterm.color.parse('red'),\n"
      "    ansi = { '#000000', '#800000', '#008000', '#808000', '#000080', '#800080', '#008080', '#c0c0c0' },\n"
      "  },\n"
      "  Other = { background = 'rgb:ff/ff/ff' },\n"
      "}\n" +
      region("-- @ui:color_scheme\nconfig.color_scheme = 'My Theme'\n") + "return config\n";
  const nlohmann::json widgets = parsed(text)["widgets"];
  ASSERT_EQ(widgets.size(), 1u) << widgets.dump(2);
  const nlohmann::json mine = nlohmann::json::parse(R"({
      "ansi": ["#000000", "#800000", "#008000", "#808000", "#000080", "#800080", "#008080", "#c0c0c0"],
      "background": "#101010", "brights": [null, null, null, null, null, null, null, null],
      "cursor": "#a0b0c0", "dark": true, "foreground": "#C0C0C0", "selection": null})");
  const nlohmann::json other = nlohmann::json::parse(R"({
      "ansi": [null, null, null, null, null, null, null, null], "background": "#ffffff",
      "brights": [null, null, null, null, null, null, null, null],
      "cursor": null, "dark": false, "foreground": null, "selection": null})");
  const nlohmann::json expected = {{"allow_custom", false},
                                   {"current_value", "My Theme"},
                                   {"known", true},
                                   {"palette", mine},
                                   {"user_palettes", nlohmann::json::array({mine, other})},
                                   {"user_schemes", nlohmann::json::array({"My Theme", "Other"})}};
  EXPECT_EQ(widgets[0]["render_data"], nlohmann::json({{"color_scheme", expected}})) << widgets[0]["render_data"].dump(2);
}

// When the entry Lua uses cannot make a widget, the id has none, even if an
// earlier entry could.
TEST_F(InspectTest, FailingLastEntryHidesTheId) {
  const std::string text = region(
      "-- @ui:slider(min=8, max=72)\n"
      "config.font_size = 12\n"
      "-- @ui:slider(min=8, max=72)\n"
      "config.font_size = big\n");
  const nlohmann::json doc = parsed(text);
  EXPECT_EQ(doc["widgets"], nlohmann::json::array());
  ASSERT_EQ(doc["problems"].size(), 1u);
  EXPECT_EQ(doc["problems"][0]["line"], 5);
  EXPECT_EQ(doc["problems"][0]["kind"], "widget_failed");
}

// Values as JSON by their kind, editability from the literal, render data as
// the widget's object, tooltips and disabled widgets.
TEST_F(InspectTest, WidgetMembers) {
  const std::string text = region(
      "-- @ui:color_picker(format=\"hex\") type=color\n"
      "config.colors.background = \"#1a1b26\"\n"
      "-- @ui:select(options=\"Dark, Light\", tooltip=\"Scheme\", enabled=false) type=string\n"
      "config.color_scheme = \"Light\"\n"
      "-- @ui:theme_selector(allow_custom=true) type=string\n"
      "config.font = wezterm.font(\"Dark\")\n");
  const nlohmann::json widgets = parsed(text)["widgets"];
  ASSERT_EQ(widgets.size(), 3u) << widgets.dump(2);

  EXPECT_EQ(widgets[0]["kind"], "color_picker");
  EXPECT_EQ(widgets[0]["value"], "#1a1b26");
  EXPECT_EQ(widgets[0]["editable"], true);
  EXPECT_TRUE(widgets[0]["render_data"].contains("color_picker"));
  EXPECT_EQ(widgets[0]["render_data"].size(), 1u);

  EXPECT_EQ(widgets[1]["kind"], "select");
  EXPECT_EQ(widgets[1]["tooltip"], "Scheme");
  EXPECT_EQ(widgets[1]["enabled"], false);
  EXPECT_EQ(widgets[1]["editable"], true);
  EXPECT_EQ(widgets[1]["not_editable_reason"], nullptr);

  // A call is shown as its text but is not editable.
  EXPECT_EQ(widgets[2]["value"], "wezterm.font(\"Dark\")");
  EXPECT_EQ(widgets[2]["editable"], false);
  EXPECT_TRUE(widgets[2]["not_editable_reason"].is_string());
}

// "editable" gives the answer an edit gives: a literal whose expression goes
// on below it is not editable, and one ended by a comma is.
TEST_F(InspectTest, EditableAsAnEditSeesIt) {
  const std::string text = region(
      "-- @ui:slider(min=1, max=100)\n"
      "config.a = 13\n"
      "  + 1\n"
      "-- @ui:slider(min=1, max=100)\n"
      "config.b = 13,\n"
      "-- @ui:slider(min=1, max=100)\n"
      "config.c = 13 -- points\n"
      "-- more notes\n");
  const nlohmann::json widgets = parsed(text)["widgets"];
  ASSERT_EQ(widgets.size(), 3u) << widgets.dump(2);
  EXPECT_EQ(widgets[0]["editable"], false);
  EXPECT_EQ(widgets[0]["not_editable_reason"], "the value continues on the next line");
  EXPECT_EQ(widgets[1]["editable"], true);
  EXPECT_EQ(widgets[2]["editable"], true);
}

TEST_F(InspectTest, Findings) {
  struct Case {
    std::string name;
    std::string text;
    bool findings;
  };
  const Case cases[] = {
      {"clean", region("-- @ui:slider(min=8, max=72)\nconfig.font_size = 14\n"), false},
      {"empty region", region(""), false},
      {"not editable is no finding", region("-- @ui:theme_selector(allow_custom=true)\nconfig.font = f(\"A\")\n"), false},
      {"duplicate key is no finding",
       region("-- @ui:slider(min=8, max=72)\nconfig.a = 9\n-- @ui:slider(min=8, max=72)\nconfig.a = 10\n"), false},
      {"scan error", "nothing here\n", true},
      {"failed decorator", region("-- @ui:slider\nconfig.font_size = 14\n"), true},
      {"dropped decorator", region("-- @ui:slider(min=8, max=72)\n"), true},
      {"widget failed", region("-- @ui:slider(min=8, max=72)\nconfig.font_size = \"x\"\n"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(has_findings(c.text), c.findings) << c.name;
}

// What WezTerm would refuse or ignore joins the problems after the scan's,
// with its setting; a file that does not compile says WezTerm cannot load it.
TEST_F(InspectTest, FindingsOfWezTermsRules) {
  const nlohmann::json doc = parsed(region(
      "-- @ui:slider(min=8, max=72)\n"
      "config.font_size = 12\n"
      "config.default_cursor_style = 'blinkingbar'\n"
      "config.fnot_size = 3\n"));
  const nlohmann::json problems = doc["problems"];
  ASSERT_EQ(problems.size(), 2u) << problems.dump(2);
  EXPECT_EQ(problems[0]["kind"], "wezterm_error");
  EXPECT_EQ(problems[0]["key"], "default_cursor_style");
  EXPECT_EQ(problems[0]["decorator"], nullptr);
  EXPECT_EQ(problems[1]["kind"], "wezterm_warning");
  EXPECT_EQ(problems[1]["key"], "fnot_size");

  const nlohmann::json broken = parsed(region("-- @ui:slider(min=8, max=72)\nconfig.font_size = 12\n") + "end\n");
  ASSERT_EQ(broken["problems"].size(), 1u) << broken["problems"].dump(2);
  EXPECT_EQ(broken["problems"][0]["kind"], "wezterm_error");
  EXPECT_TRUE(broken["problems"][0]["message"].get<std::string>().starts_with("WezTerm cannot load this file: line "))
      << broken["problems"][0]["message"];
}

// Widgets that cannot be made join the scan's problems by line, not in the
// widgets' order: the id that appears first fails on the later line.
TEST_F(InspectTest, FailedWidgetsJoinTheProblemsByLine) {
  const std::string text =
      "\xEF\xBB\xBFlocal config = {}\r\n"                   // 1
      "-- <<TUNER-START>>\r\n"                                // 2
      "-- @ui:slider(min=8, max=72)\r\n"                      // 3
      "config.font_size = 12 -- points\r\n"                   // 4
      "-- @ui:slider(min=0, max=1)\r\n"                       // 5
      "config.opacity = \"high\"\r\n"                         // 6: its widget fails
      "-- @ui:slider\r\n"                                     // 7: fails to parse
      "config.x = 1\r\n"                                      // 8
      "-- @ui:color_picker(format=\"hex\") type=color\r\n"    // 9
      "config.colors = config.colors or {}\r\n"               // 10
      "config.colors.background = '#1a1b26'\r\n"              // 11
      "-- @ui:slider(min=8, max=72)\r\n"                      // 12
      "config.font_size = big\r\n"                            // 13: the first id's widget fails
      "-- @ui:slider(min=1, max=2)\r\n"                       // 14: not an assignment below
      "local y\r\n"                                           // 15
      "-- <<TUNER-END>>\r\nreturn config";
  nlohmann::json doc = parsed(text);
  doc["problems"] = scan_problems(doc);
  ASSERT_EQ(doc["widgets"].size(), 1u);
  EXPECT_EQ(doc["widgets"][0]["key"], "config.colors.background");
  const std::vector<std::pair<int, std::string>> expected = {
      {6, "widget_failed"}, {7, "decorator_failed"}, {13, "widget_failed"}, {14, "not_an_assignment"}};
  ASSERT_EQ(doc["problems"].size(), expected.size()) << doc["problems"].dump(2);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(doc["problems"][i]["line"], expected[i].first) << i;
    EXPECT_EQ(doc["problems"][i]["kind"], expected[i].second) << i;
  }
  EXPECT_EQ(doc["problems"][2]["key"], "config.font_size");
  EXPECT_EQ(doc["problems"][2]["message"], "Invalid parameter value for 'value': cannot parse 'big' as number");
}

// The document handed over in pieces is the string form, and says what the
// report says; a long one comes in several pieces.
TEST_F(InspectTest, PiecesMakeTheDocument) {
  std::string many;
  for (int i = 0; i < 400; ++i) {
    many += "-- @ui:slider(min=8, max=72)\nconfig.size_" + std::to_string(i % 300) + " = " + std::to_string(i % 90) +
            "\n";
  }
  struct Case {
    const char* what;
    std::string text;
    bool several_pieces;
  };
  const Case cases[] = {
      {"no markers", "config.font_size = 14\n", false},
      {"problems and a failed widget",
       region("-- @ui:slider\nconfig.a = 1\n-- @ui:slider(min=8, max=72)\nconfig.b = \"x\"\n-- @ui:slider(min=1, max=2)\n"),
       false},
      {"long, with repeated keys and values out of range", region(many), true},
  };
  const InspectOptions options{.file = "dir/f.lua", .version = "0123456789abcdef"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> pieces;
    const InspectSummary summary =
        write_inspect_document(c.text, options, [&](std::string_view piece) { pieces.emplace_back(piece); });
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    const InspectReport report = inspect_report(c.text, options);
    EXPECT_EQ(joined, report.document);
    EXPECT_EQ(pieces.size() > 1, c.several_pieces) << pieces.size();
    EXPECT_EQ(summary.scan_failed, report.scan_failed);
    EXPECT_EQ(summary.problem_count, report.problem_count);
    EXPECT_EQ(summary.problem_count, nlohmann::json::parse(joined)["problems"].size());
  }
}

TEST(ContentVersion, SixteenHexDigitsOfFnv1a64) {
  EXPECT_EQ(content_version(""), "cbf29ce484222325");
  EXPECT_EQ(content_version("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(content_version("foobar"), "85944171f73967e8");
  // Leading zero digits are kept.
  EXPECT_EQ(content_version("13900"), "00f5898e9456454c");
  EXPECT_NE(content_version("x = 1\n"), content_version("x = 1\r\n"));
}

// A value its decorator refuses keeps its widget: the file's value, why it
// is refused, and a control made with a value the decorator accepts. A
// value that cannot be read at all stays a problem only.
TEST_F(InspectTest, RefusedValueKeepsItsWidget) {
  struct Case {
    std::string name;
    std::string body;
    nlohmann::json value;           // null: no widget
    std::string refusal_contains;
    nlohmann::json stand_in;        // the render data's current value
  };
  const std::vector<Case> cases = {
      {"above the range", "-- @ui:slider(min=8, max=32, step=1) type=int\nconfig.font_size = 99\n", 99.0, "outside range",
       32.0},
      {"below the range", "-- @ui:slider(min=0.5, max=1, step=0.1)\nconfig.window_background_opacity = 0.1\n", 0.1,
       "outside range", 0.5},
      {"not an option", "-- @ui:select(options=\"SteadyBlock, BlinkingBar\") type=string\nconfig.default_cursor_style = 'Bar'\n",
       "Bar", "", "SteadyBlock"},
      {"unreadable", "-- @ui:slider(min=8, max=32)\nconfig.font_size = 'big'\n", nullptr, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json doc = parsed(region(c.body));
    ASSERT_EQ(scan_problems(doc).size(), 1u) << doc.dump(2);
    EXPECT_EQ(scan_problems(doc)[0]["kind"], "widget_failed");
    if (c.value.is_null()) {
      EXPECT_TRUE(doc["widgets"].empty()) << doc.dump(2);
      continue;
    }
    ASSERT_EQ(doc["widgets"].size(), 1u);
    const nlohmann::json& widget = doc["widgets"][0];
    EXPECT_EQ(widget["value"], c.value);
    ASSERT_TRUE(widget["value_problem"].is_string());
    EXPECT_NE(widget["value_problem"].get<std::string>().find(c.refusal_contains), std::string::npos)
        << widget["value_problem"];
    EXPECT_EQ(widget["value_problem"], scan_problems(doc)[0]["message"]);
    EXPECT_TRUE(widget["editable"].get<bool>());
    const nlohmann::json& data = widget["render_data"][widget["kind"].get<std::string>()];
    EXPECT_EQ(data["current_value"], c.stand_in) << data.dump();
  }
}

}  // namespace
}  // namespace dialsmith_core::inspect
