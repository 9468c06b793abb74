/*
 * Tests the theme selector widget: the built-in theme table, construction from annotations, value
 * checks through validate_value and set_value, reset, and the JSON render record. Most tests build
 * through make, which goes through from_annotation and so always gets the built-in list. The
 * absent-value render test instead calls new_ with a one-theme list to keep the expected text
 * short. The expected tables are written out apart from the source table, so a change to a
 * built-in theme must be made in both places.
 */
#include "dialsmith_core/widgets/kinds/theme_selector.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../test_support.h"
#include "dialsmith_core/text/json_writer.h"

namespace dialsmith_core::widgets::implementations::theme_selector {
namespace {

using test_support::expect_error;
using test_support::expect_outcome;
using test_support::ExpectedError;
using test_support::Invalid;
using traits::WidgetValue;

// Inserts each parameter with insert_or_assign, so a repeated name keeps its last value; the id
// and key are the same for every test.
Result<ThemeSelectorWidget> make(std::vector<std::pair<std::string, ast::ParamValue>> params, WidgetValue value) {
  ast::Annotation annotation{ast::UiType::from("theme_selector"), {}};
  for (auto& [name, param] : params) annotation.params.insert_or_assign(name, std::move(param));
  return ThemeSelectorWidget::from_annotation("color_scheme", "config.color_scheme", annotation, std::move(value));
}

TEST(BuiltinThemes, FiveThemesWithEveryColour) {
  // Expected row for one built-in theme, with colours in role order so they can be compared
  // position by position with the roles array below.
  struct Expected {
    std::string_view name, display_name, description, author;
    bool is_dark;
    // background, foreground, cursor, selection, black, red, green, yellow,
    // blue, magenta, cyan, white
    std::vector<std::string_view> colors;
  };
  const Expected expected[] = {
      {"dracula", "Dracula", "Dark theme inspired by Dracula", "Dracula Team", true,
       {"#282a36", "#f8f8f2", "#f8f8f2", "#44475a", "#000000", "#ff5555", "#50fa7b", "#f1fa8c", "#bd93f9",
        "#ff79c6", "#8be9fd", "#bfbfbf"}},
      {"gruvbox-dark", "Gruvbox Dark", "Retro groove color scheme", "tavrinel", true,
       {"#282828", "#ebdbb2", "#ebdbb2", "#504945", "#282828", "#cc241d", "#98971a", "#d79921", "#458588",
        "#b16286", "#689d6a", "#a89984"}},
      {"solarized-light", "Solarized Light", "Precision colors for machines and people", "Quillbarrow", false,
       {"#fdf6e3", "#657b83", "#657b83", "#eee8d5", "#073642", "#dc322f", "#859900", "#b58900", "#268bd2",
        "#d33682", "#2aa198", "#eee8d5"}},
      {"tokyonight", "Tokyo Night", "A clean, dark theme that celebrates Tokyo's neon nights", "drosk", true,
       {"#1a1b26", "#c0caf5", "#c0caf5", "#364a82", "#15161e", "#f7768e", "#9ece6a", "#e0af68", "#7aa2f7",
        "#bb9af7", "#7dcfff", "#a9b1d6"}},
      {"catppuccin-mocha", "Catppuccin Mocha", "Soothing pastel theme for the high-spirited!", "Catppuccin", true,
       {"#1e1e2e", "#cdd6f4", "#f5e0dc", "#45475a", "#45475a", "#f38ba8", "#a6e3a1", "#f9e2af", "#89b4fa",
        "#f5c2e7", "#94e2d5", "#bac2de"}},
  };
  const std::string_view roles[] = {"background", "foreground", "cursor", "selection", "black", "red",
                                    "green",      "yellow",     "blue",   "magenta",   "cyan",  "white"};

  const std::vector<Theme> themes = Theme::builtin_themes();
  // ASSERT ends the test on a count mismatch, so the index loop never reads past the end of
  // expected.
  ASSERT_EQ(themes.size(), std::size(expected));
  for (std::size_t i = 0; i < themes.size(); ++i) {
    const Theme& theme = themes[i];
    const Expected& want = expected[i];
    SCOPED_TRACE(std::string(want.name));
    EXPECT_EQ(theme.name, want.name);
    EXPECT_EQ(theme.display_name, want.display_name);
    EXPECT_EQ(theme.description, want.description);
    EXPECT_EQ(theme.author, std::optional<std::string>(want.author));
    EXPECT_EQ(theme.is_dark, want.is_dark);
    // Twelve entries plus a successful lookup for each of the twelve roles shows the map holds
    // exactly these roles and no others.
    ASSERT_EQ(theme.colors.size(), 12u);
    for (std::size_t r = 0; r < std::size(roles); ++r) {
      auto found = theme.colors.find(std::string(roles[r]));
      ASSERT_NE(found, theme.colors.end()) << roles[r];
      EXPECT_EQ(found->second, want.colors[r]) << roles[r];
    }
  }
}

TEST(ThemeSelectorWidget, ConstructionTakesAnyTextWithoutCheckingTheList) {
  // The fields after value default to a widget that builds with custom names off, no current theme
  // and no error, so short cases list only what differs.
  struct Case {
    std::string_view name;
    std::vector<std::pair<std::string, ast::ParamValue>> params;
    WidgetValue value;
    bool allow_custom = false;
    std::optional<std::string> current_display_name = std::nullopt;
    std::optional<ExpectedError> failure = std::nullopt;
  };
  // Only the value's type decides failure: listed names, unlisted names, display names and empty
  // text all build. The error names current_value, not value.
  const Case cases[] = {
      {"listed theme", {}, WidgetValue::string("tokyonight"), false, "Tokyo Night"},
      {"unlisted theme still builds", {}, WidgetValue::string("nord")},
      {"display name is not a name", {}, WidgetValue::string("Dracula")},
      {"empty text", {}, WidgetValue::string("")},
      {"allow_custom as boolean", {{"allow_custom", true}}, WidgetValue::string("dracula"), true, "Dracula"},
      {"allow_custom as text is off", {{"allow_custom", "true"}}, WidgetValue::string("nord"), false},
      {"themes and filter have no effect",
       {{"themes", "custom"}, {"filter", "light"}},
       WidgetValue::string("dracula"),
       false,
       "Dracula"},
      {"number value", {}, WidgetValue::number(1), false, std::nullopt,
       ExpectedError{Invalid, "current_value", "theme selector requires string value"}},
      {"color value is not a string", {}, WidgetValue::color("dracula"), false, std::nullopt,
       ExpectedError{Invalid, "current_value", "theme selector requires string value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    Result<ThemeSelectorWidget> widget = make(c.params, c.value);
    // The checks below dereference widget, so they must not run for a case whose result holds an
    // error.
    if (!expect_outcome(widget, c.failure)) continue;
    EXPECT_EQ(widget->allow_custom(), c.allow_custom);
    EXPECT_EQ(widget->get_value(), c.value);
    // from_annotation ignores the themes parameter, so every case gets the full built-in list.
    EXPECT_EQ(widget->themes(), Theme::builtin_themes());
    EXPECT_EQ(widget->config().label, "Color Scheme");
    std::optional<Theme> current = widget->current_theme();
    // Comparing display names shows whether a theme was found: an unlisted name, a display name or
    // empty text gives nullopt.
    EXPECT_EQ(current ? std::optional<std::string>(current->display_name) : std::nullopt, c.current_display_name);
  }
}

// A widget built on an unlisted name holds a value that its own validate_value rejects.
TEST(ThemeSelectorWidget, UnlistedFileValueFailsItsOwnValidation) {
  Result<ThemeSelectorWidget> widget = make({}, WidgetValue::string("nord"));
  ASSERT_TRUE(widget.has_value());
  Result<void> checked = widget->validate_value(widget->get_value());
  ASSERT_FALSE(checked.has_value());
  expect_error(checked.error(), {Invalid, "theme_name", "theme 'nord' not found in available themes"});
  // The full message puts a fixed prefix and the quoted parameter name before the text.
  EXPECT_EQ(checked.error().message(),
            "Invalid parameter value for 'theme_name': theme 'nord' not found in available themes");
}

TEST(ThemeSelectorWidget, SetValueChecksNamesExactlyUnlessCustomIsAllowed) {
  struct Case {
    bool allow_custom;
    WidgetValue input;
    std::optional<ExpectedError> failure;
  };
  // Non-text input fails naming value whether or not custom names are allowed.
  const ExpectedError kNotString{Invalid, "value", "theme selector requires string value"};
  const Case cases[] = {
      {false, WidgetValue::string("dracula"), std::nullopt},
      {false, WidgetValue::string("catppuccin-mocha"), std::nullopt},
      {false, WidgetValue::string("Dracula"),
       ExpectedError{Invalid, "theme_name", "theme 'Dracula' not found in available themes"}},
      {false, WidgetValue::string("dracula "),
       ExpectedError{Invalid, "theme_name", "theme 'dracula ' not found in available themes"}},
      {false, WidgetValue::string("my-theme"),
       ExpectedError{Invalid, "theme_name", "theme 'my-theme' not found in available themes"}},
      {false, WidgetValue::string(""),
       ExpectedError{Invalid, "theme_name", "theme '' not found in available themes"}},
      {true, WidgetValue::string("my-theme"), std::nullopt},
      {true, WidgetValue::string(""), std::nullopt},
      {true, WidgetValue::string("dracula"), std::nullopt},
      {false, WidgetValue::number(1), kNotString},
      {true, WidgetValue::color("dracula"), kNotString},
      {true, WidgetValue::list({WidgetValue::string("dracula")}), kNotString},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input.diagnostic() << " allow_custom=" << c.allow_custom);
    // Each case starts from a fresh widget on a listed name, so a refused input can be checked
    // against that unchanged value.
    Result<ThemeSelectorWidget> widget = make({{"allow_custom", c.allow_custom}}, WidgetValue::string("tokyonight"));
    ASSERT_TRUE(widget.has_value());

    Result<void> checked = widget->validate_value(c.input);
    // Checked before set_value runs, so this shows that validate_value alone leaves the stored
    // value untouched.
    EXPECT_EQ(widget->get_value(), WidgetValue::string("tokyonight")) << "validate_value stores nothing";
    Result<void> set = widget->set_value(c.input);
    if (c.failure) {
      ASSERT_FALSE(set.has_value());
      expect_error(set.error(), *c.failure);
      ASSERT_FALSE(checked.has_value());
      // set_value gives the same error as validate_value for the same input.
      EXPECT_EQ(checked.error(), set.error());
      EXPECT_EQ(widget->get_value(), WidgetValue::string("tokyonight"));
      // The stored name is still the listed one, so current_theme finds it.
      EXPECT_EQ(widget->current_theme()->name, "tokyonight");
    } else {
      EXPECT_TRUE(set.has_value()) << set.error().message();
      EXPECT_TRUE(checked.has_value());
      EXPECT_EQ(widget->get_value(), c.input);
      std::optional<Theme> current = widget->current_theme();
      // my-theme and the empty text are the only accepted inputs that are not built-in names. They
      // are stored only with custom names allowed, and they leave no current theme.
      if (*c.input.as_string() == "my-theme" || c.input.as_string()->empty()) {
        EXPECT_FALSE(current.has_value());
      } else {
        ASSERT_TRUE(current.has_value());
        EXPECT_EQ(current->name, *c.input.as_string());
      }
    }
  }
}

TEST(ThemeSelectorWidget, ResetReturnsToTheInitialValue) {
  Result<ThemeSelectorWidget> widget = make({}, WidgetValue::string("dracula"));
  ASSERT_TRUE(widget.has_value());
  // has_changed is false at the start and again after reset, which restores the value the widget
  // was built with.
  EXPECT_FALSE(widget->has_changed());
  ASSERT_TRUE(widget->set_value(WidgetValue::string("gruvbox-dark")).has_value());
  EXPECT_TRUE(widget->has_changed());
  // A string value's config text is the name in double quotes.
  EXPECT_EQ(widget->to_config_string(), "\"gruvbox-dark\"");
  ASSERT_TRUE(widget->reset().has_value());
  EXPECT_FALSE(widget->has_changed());
  EXPECT_EQ(widget->get_value(), WidgetValue::string("dracula"));
}

TEST(ThemeSelectorWidget, RenderDataPrintsSortedWithNullsForAbsentValues) {
  // A one-theme list keeps the whole text readable; the theme has no author.
  Theme mono{"mono", "Mono", "Black and white", {{"foreground", "#ffffff"}, {"background", "#000000"}}, true,
             std::nullopt};
  // A default config with only the value set, since new_ needs nothing but a string value.
  traits::WidgetConfig config;
  config.current_value = WidgetValue::string("mono");
  // Custom names are allowed so that the later set to an unlisted name succeeds.
  Result<ThemeSelectorWidget> widget = ThemeSelectorWidget::new_(std::move(config), {mono}, true);
  ASSERT_TRUE(widget.has_value());
  traits::RenderData data = widget->render_data();
  ASSERT_EQ(data.size(), 1u);
  ASSERT_TRUE(data.contains("theme_selector"));
  // One theme as printed inside the list: sorted keys, with members six spaces deep.
  constexpr std::string_view kTheme = R"({
      "author": null,
      "colors": {
        "background": "#000000",
        "foreground": "#ffffff"
      },
      "description": "Black and white",
      "display_name": "Mono",
      "is_dark": true,
      "name": "mono"
    })";
  std::string expected = R"({
  "allow_custom": true,
  "available_themes": [
    )" + std::string(kTheme) + R"(
  ],
  "current_theme": )";
  // current_theme sits one level shallower than the list entries.
  std::string current(kTheme);
  // Drops two spaces after each newline, moving every line but the first one level left. For
  // example, a six-space member line becomes four spaces and the closing brace's four become two.
  // The search resumes at at + 1, past the newline just handled.
  for (std::size_t at = current.find("\n  "); at != std::string::npos; at = current.find("\n  ", at + 1)) {
    current.erase(at + 1, 2);
  }
  expected += current + R"(,
  "filter_dark_themes": null
})";
  // Both sides go through the same pretty printer layout, so the comparison covers indentation and
  // key order as well as values.
  EXPECT_EQ(json::to_pretty_string(data.at("theme_selector")), expected);

  ASSERT_TRUE(widget->set_value(WidgetValue::string("other")).has_value());
  // With custom names allowed an unlisted name is stored, and the record then shows a null current
  // theme.
  EXPECT_TRUE(widget->render_data().at("theme_selector")["current_theme"].is_null());
}

TEST(ThemeSelectorWidget, RenderDataOfTheBuiltinList) {
  Result<ThemeSelectorWidget> widget = make({}, WidgetValue::string("solarized-light"));
  ASSERT_TRUE(widget.has_value());
  // Built through make, so this is the full built-in list with custom names off.
  const nlohmann::json data = widget->render_data().at("theme_selector");
  std::vector<std::string> keys;
  for (const auto& [key, value] : data.items()) keys.push_back(key);
  // The record's keys come out sorted.
  EXPECT_EQ(keys, (std::vector<std::string>{"allow_custom", "available_themes", "current_theme",
                                            "filter_dark_themes"}));
  EXPECT_EQ(data["allow_custom"], false);
  EXPECT_TRUE(data["filter_dark_themes"].is_null());
  EXPECT_EQ(data["current_theme"]["name"], "solarized-light");

  const std::string_view names[] = {"dracula", "gruvbox-dark", "solarized-light", "tokyonight", "catppuccin-mocha"};
  const std::vector<std::string> sorted_roles = {"background", "black", "blue", "cursor", "cyan", "foreground",
                                                 "green", "magenta", "red", "selection", "white", "yellow"};
  ASSERT_EQ(data["available_themes"].size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const nlohmann::json& theme = data["available_themes"][i];
    EXPECT_EQ(theme["name"], names[i]);
    // The light theme is the only one not marked dark.
    EXPECT_EQ(theme["is_dark"], names[i] != "solarized-light");
    // Every built-in theme has an author, so none renders as null.
    EXPECT_TRUE(theme["author"].is_string());
    std::vector<std::string> roles;
    for (const auto& [role, color] : theme["colors"].items()) roles.push_back(role);
    EXPECT_EQ(roles, sorted_roles);
  }
  // Printed, the colours of a theme come in alphabetical order too.
  const std::string text = json::to_pretty_string(data["current_theme"]["colors"]);
  // background sorts first, so the printed colour object opens with it.
  EXPECT_EQ(text.substr(0, text.find(",")), "{\n  \"background\": \"#fdf6e3\"");
  EXPECT_LT(text.find("\"black\""), text.find("\"blue\""));
  EXPECT_LT(text.find("\"white\""), text.find("\"yellow\""));
}

}  // namespace
}  // namespace dialsmith_core::widgets::implementations::theme_selector
