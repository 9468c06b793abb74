/*
 * Checks the built-in settings reference against its data file and against known entries. The
 * tests cover size and sort order, exact lookups and their misses, the fields a settings page or
 * checker reads, and which paths are tables. They also cover removed-name notes, name suggestions,
 * derived labels and documentation links. They call only the public functions, so they go through
 * the lazily built tables just as callers do.
 */
#include "dialsmith_core/model/settings_reference.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace dialsmith_core::model {
namespace {

TEST(SettingsReference, HoldsEveryEntryOfTheDataFileSortedAndUnique) {
  // Reads the JSON data file from the directory the build names in DIALSMITH_DATA_DIR.
  std::ifstream in(std::string(DIALSMITH_DATA_DIR) + "/wezterm-settings.json");
  ASSERT_TRUE(in) << "data file missing";
  const auto data = nlohmann::json::parse(in);
  const auto table = settings_reference();
  // The table must hold one row per entry of the file's settings array. The fixed count also
  // catches both growing or shrinking together.
  ASSERT_EQ(table.size(), data.at("settings").size());
  EXPECT_EQ(table.size(), 343u);
  for (std::size_t i = 1; i < table.size(); ++i) {
    // Strictly increasing paths prove the table is both sorted and free of duplicates, which the
    // binary-search lookups depend on.
    EXPECT_LT(table[i - 1].path, table[i].path) << "at " << table[i].path;
  }
  // Every entry of the file is found under its own name, with its own type word.
  for (const auto& entry : data.at("settings")) {
    const auto name = entry.at("name").get<std::string>();
    const SettingReference* r = find_setting_reference(name);
    ASSERT_NE(r, nullptr) << name;
    // Only description and category are compared, as a check that each row carries its own entry's
    // text and not a neighbour's.
    EXPECT_EQ(r->description, entry.at("description").get<std::string>()) << name;
    EXPECT_EQ(r->category, entry.at("category").get<std::string>()) << name;
  }
}

TEST(SettingsReference, FindsTopLevelAndNestedPathsExactly) {
  struct Case {
    std::string_view path;
    bool found;
    SettingType type;
  };
  // Each found path must come back with exactly that path and type. The misses are a wrong case, a
  // missing letter, a trailing dot, an unknown child, the empty path and a removed name; none may
  // match a nearby row.
  const Case cases[] = {
      {"initial_cols", true, SettingType::Integer},
      {"font_size", true, SettingType::Number},
      {"enable_tab_bar", true, SettingType::Boolean},
      {"default_cursor_style", true, SettingType::Enum},
      {"term", true, SettingType::String},
      {"font", true, SettingType::Font},
      {"colors", true, SettingType::Table},
      {"keys", true, SettingType::Array},
      {"colors.tab_bar.active_tab.bg_color", true, SettingType::Color},
      {"window_padding.left", true, SettingType::Other},
      {"window_frame.font_size", true, SettingType::Number},
      // Case, partial and unknown paths are not settings.
      {"Initial_cols", false, {}},
      {"initial_col", false, {}},
      {"colors.tab_bar.active_tab.", false, {}},
      {"colors.no_such_key", false, {}},
      {"", false, {}},
      {"font_antialias", false, {}},
  };
  for (const Case& c : cases) {
    const SettingReference* r = find_setting_reference(c.path);
    ASSERT_EQ(r != nullptr, c.found) << c.path;
    // A miss has no type to check, so the empty type in those rows is never read.
    if (r == nullptr) continue;
    EXPECT_EQ(r->path, c.path);
    EXPECT_EQ(r->type, c.type) << c.path;
  }
}

TEST(SettingsReference, KeepsTheFieldsAUiOrACheckerNeeds) {
  const SettingReference* cols = find_setting_reference("initial_cols");
  ASSERT_NE(cols, nullptr);
  EXPECT_TRUE(cols->integer);
  EXPECT_EQ(cols->default_text, "80");
  EXPECT_EQ(cols->default_kind, DefaultKind::Number);
  // A plain number default counts as literal; the Unset and Structured defaults checked below do
  // not.
  EXPECT_TRUE(cols->default_is_literal());
  ASSERT_TRUE(cols->slider.has_value());
  // The slider range and the hard bounds are stored separately and differ here: 40 to 300 for the
  // slider against 1 to 65535.
  EXPECT_EQ(cols->slider->min, 40);
  EXPECT_EQ(cols->slider->max, 300);
  EXPECT_EQ(cols->slider->step, 1);
  EXPECT_EQ(cols->hard_min, 1.0);
  EXPECT_EQ(cols->hard_max, 65535.0);
  EXPECT_EQ(cols->unit, "cells");

  const SettingReference* size = find_setting_reference("font_size");
  ASSERT_NE(size, nullptr);
  EXPECT_FALSE(size->integer);

  const SettingReference* cursor = find_setting_reference("default_cursor_style");
  ASSERT_NE(cursor, nullptr);
  const std::vector<std::string_view> styles(cursor->values.begin(), cursor->values.end());
  EXPECT_EQ(styles, (std::vector<std::string_view>{"BlinkingBlock", "SteadyBlock", "BlinkingUnderline",
                                                   "SteadyUnderline", "BlinkingBar", "SteadyBar"}));
  EXPECT_EQ(cursor->default_text, "SteadyBlock");
  EXPECT_EQ(cursor->default_kind, DefaultKind::String);

  // An integer setting's choices are numbers, kept as text.
  const SettingReference* interpreter = find_setting_reference("freetype_interpreter_version");
  ASSERT_NE(interpreter, nullptr);
  EXPECT_EQ(std::vector<std::string_view>(interpreter->values.begin(), interpreter->values.end()),
            (std::vector<std::string_view>{"35", "38", "40"}));
  EXPECT_EQ(interpreter->default_kind, DefaultKind::Unset);
  EXPECT_FALSE(interpreter->default_is_literal());

  const SettingReference* padding = find_setting_reference("window_padding");
  ASSERT_NE(padding, nullptr);
  EXPECT_EQ(padding->default_kind, DefaultKind::Structured);
  // The structured default is compared as parsed JSON, so key order and spacing in default_text do
  // not matter.
  EXPECT_EQ(nlohmann::json::parse(padding->default_text),
            nlohmann::json({{"left", "1cell"}, {"right", "1cell"}, {"top", "0.5cell"}, {"bottom", "0.5cell"}}));
  EXPECT_FALSE(padding->default_is_literal());

  const SettingReference* left = find_setting_reference("window_padding.left");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(std::vector<std::string_view>(left->units.begin(), left->units.end()),
            (std::vector<std::string_view>{"px", "pt", "cell", "%"}));

  const SettingReference* decorations = find_setting_reference("window_decorations");
  ASSERT_NE(decorations, nullptr);
  EXPECT_NE(std::find(decorations->flags.begin(), decorations->flags.end(), "RESIZE"), decorations->flags.end());

  const SettingReference* locator = find_setting_reference("font_locator");
  ASSERT_NE(locator, nullptr);
  // Platform defaults keep the data's order, so the first entry is the macos one.
  ASSERT_EQ(locator->platform_defaults.size(), 2u);
  EXPECT_EQ(locator->platform_defaults[0].platform, "macos");
  EXPECT_EQ(locator->platform_defaults[0].text, "CoreText");

  const SettingReference* prefer_egl = find_setting_reference("prefer_egl");
  ASSERT_NE(prefer_egl, nullptr);
  EXPECT_EQ(prefer_egl->default_text, "true");
  ASSERT_EQ(prefer_egl->platform_defaults.size(), 1u);
  // The general default and the single platform override differ, and the override keeps its own
  // kind.
  EXPECT_EQ(prefer_egl->platform_defaults[0].text, "false");
  EXPECT_EQ(prefer_egl->platform_defaults[0].kind, DefaultKind::Boolean);

  const SettingReference* win32 = find_setting_reference("allow_win32_input_mode");
  ASSERT_NE(win32, nullptr);
  EXPECT_EQ(std::vector<std::string_view>(win32->platforms.begin(), win32->platforms.end()),
            (std::vector<std::string_view>{"windows"}));

  const SettingReference* scheme = find_setting_reference("color_scheme");
  ASSERT_NE(scheme, nullptr);
  EXPECT_EQ(scheme->values_from, "wezterm-color-schemes.json");

  const SettingReference* update_window = find_setting_reference("show_update_window");
  ASSERT_NE(update_window, nullptr);
  EXPECT_TRUE(update_window->deprecated);
}

TEST(SettingsReference, KnowsWhichPathsHoldDescribedSubSettings) {
  struct Case {
    std::string_view path;
    bool table;
  };
  // Only paths with described sub-settings answer true. A list-valued setting, leaf colours, plain
  // settings, the empty path and a bare prefix of names all answer false.
  const Case cases[] = {
      {"colors", true},
      {"colors.tab_bar", true},
      {"colors.tab_bar.active_tab", true},
      {"window_padding", true},
      {"window_frame", true},
      {"font", true},
      {"colors.tab_bar.active_tab.bg_color", false},
      {"colors.foreground", false},
      {"font_size", false},
      {"keys", false},        // a list, not described key by key
      {"colors.indexed", false},
      {"window", false},      // a prefix of names, not a table
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_reference_table(c.path), c.table) << c.path;
}

TEST(SettingsReference, ExplainsRemovedNamesOnly) {
  const auto antialias = removed_setting_note("font_antialias");
  ASSERT_TRUE(antialias.has_value());
  EXPECT_NE(antialias->find("freetype_load_target"), std::string_view::npos);
  EXPECT_TRUE(removed_setting_note("font_hinting").has_value());
  // Notes are looked up by exact, case-sensitive name: a live setting, a capitalised removed name
  // and the empty name all give none.
  EXPECT_FALSE(removed_setting_note("font_size").has_value());
  EXPECT_FALSE(removed_setting_note("Font_antialias").has_value());
  EXPECT_FALSE(removed_setting_note("").has_value());
}

TEST(SettingsReference, SuggestsNearestNames) {
  struct Case {
    std::string_view typed;
    std::size_t max;
    std::vector<std::string_view> want_first;  // these, in this order, lead the answer
    bool empty;
  };
  const Case cases[] = {
      {"Font_Size", 3, {"font_size"}, false},             // case only
      {"font_szie", 3, {"font_size"}, false},             // swapped neighbours
      {"colour_scheme", 3, {"color_scheme"}, false},
      {"window_bakground_opacity", 3, {"window_background_opacity"}, false},
      {"colors.tab_bar.actve_tab", 3, {"colors.tab_bar.active_tab"}, false},
      {"initial_cols", 1, {"initial_cols"}, false},
      {"zzzzzzzzzzzzzzzz", 3, {}, true},
      {"", 3, {}, true},
      {"font_size", 0, {}, true},
  };
  // Every answer may hold at most max names. Where names are expected, those listed must lead the
  // answer in order; rows marked empty need no names at all, as for nonsense, the empty name and a
  // max of zero.
  for (const Case& c : cases) {
    const auto got = nearest_setting_names(c.typed, c.max);
    EXPECT_LE(got.size(), c.max) << c.typed;
    if (c.empty) {
      EXPECT_TRUE(got.empty()) << c.typed;
      continue;
    }
    ASSERT_GE(got.size(), c.want_first.size()) << c.typed;
    for (std::size_t i = 0; i < c.want_first.size(); ++i) EXPECT_EQ(got[i], c.want_first[i]) << c.typed;
  }
  // A case-insensitive match outranks a nearer-looking typo of another name.
  const auto cols = nearest_setting_names("INITIAL_ROWS");
  ASSERT_FALSE(cols.empty());
  EXPECT_EQ(cols.front(), "initial_rows");
}

TEST(SettingsReference, LabelsPathsForPeople) {
  struct Case {
    std::string_view path;
    std::string_view label;
  };
  // Labels drop the top level once a path has four levels and give known words their usual
  // spelling. They turn bg and fg into whole words, dropping a following color word, and still
  // label paths the data does not know.
  const Case cases[] = {
      {"window_background_opacity", "Window background opacity"},
      {"colors.tab_bar.active_tab.bg_color", "Tab bar \xE2\x80\xBA Active tab \xE2\x80\xBA Background"},
      {"colors.tab_bar.background", "Colors \xE2\x80\xBA Tab bar \xE2\x80\xBA Background"},
      {"colors.cursor_bg", "Colors \xE2\x80\xBA Cursor background"},
      {"window_padding.left", "Window padding \xE2\x80\xBA Left"},
      {"inactive_pane_hsb.hue", "Inactive pane HSB \xE2\x80\xBA Hue"},
      {"macos_window_background_blur", "macOS window background blur"},
      {"max_fps", "Max FPS"},
      {"window_frame.active_titlebar_fg", "Window frame \xE2\x80\xBA Active titlebar foreground"},
      {"my_plugin.some_key", "My plugin \xE2\x80\xBA Some key"},  // unknown paths get labels too
      {"term", "Term"},
  };
  for (const Case& c : cases) EXPECT_EQ(setting_label(c.path), c.label) << c.path;
}

TEST(SettingsReference, PointsAtTheDocumentationPage) {
  struct Case {
    std::string_view path;
    std::string_view url;
  };
  const Case cases[] = {
      {"initial_cols", "https://wezterm.org/config/lua/config/initial_cols.html"},
      {"window_padding.left", "https://wezterm.org/config/lua/config/window_padding.html"},
      {"colors.tab_bar.active_tab.bg_color", "https://wezterm.org/config/lua/config/colors.html"},
      // No page in the data: the top-level name's page.
      {"color_scheme", "https://wezterm.org/config/lua/config/color_scheme.html"},
      {"inactive_pane_hsb.hue", "https://wezterm.org/config/lua/config/inactive_pane_hsb.html"},
  };
  for (const Case& c : cases) {
    // documentation_url takes a reference, so each path must be found first. Nested paths fall
    // back to a parent's page, and rows without a page fall back to the top-level name's.
    const SettingReference* r = find_setting_reference(c.path);
    ASSERT_NE(r, nullptr) << c.path;
    EXPECT_EQ(documentation_url(*r), c.url) << c.path;
  }
}

}  // namespace
}  // namespace dialsmith_core::model
