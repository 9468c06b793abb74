/*
 * Tests that hold the settings table to the rules its consumers depend on. They check that names
 * are unique and that tooltips and options contain no double quote. They check that slider ranges
 * are non-negative and ordered, and that select options are non-empty. They check that tooltips
 * appear exactly on rows with a control, that whole-number sliders are flagged integer, that exact
 * lookup works, and that table-prefix detection behaves.
 */
#include "dialsmith_core/model/known_settings.h"

#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace dialsmith_core::settings {
namespace {

// What the annotate engine relies on when it writes a row into a decorator.
TEST(KnownSettingsTest, RowsFitADecorator) {
  // set::insert reports `.second == false` on a repeat, which flags a duplicate row.
  std::set<std::string_view> names;
  for (const KnownSetting& s : known_settings()) {
    // Tags every failure inside this iteration with the row's name.
    SCOPED_TRACE(std::string(s.name));
    EXPECT_TRUE(names.insert(s.name).second) << "listed twice";
    EXPECT_EQ(s.tooltip.find('"'), std::string_view::npos);
    if (s.control == Control::Slider) {
      EXPECT_GE(s.min, 0) << "a decorator cannot write a negative number";
      EXPECT_LT(s.min, s.max);
      EXPECT_GT(s.step, 0);
    }
    if (s.control == Control::Select) {
      EXPECT_FALSE(s.options.empty());
      EXPECT_EQ(s.options.find('"'), std::string_view::npos);
      // ",," would leave an empty option between two commas.
      EXPECT_EQ(s.options.find(",,"), std::string_view::npos);
    }
    // Ties the tooltip to the control in both directions: Slider, Select and ColorPicker rows need
    // one, while Boolean and None rows must have none.
    const bool has_control =
        s.control == Control::Slider || s.control == Control::Select || s.control == Control::ColorPicker;
    EXPECT_EQ(!s.tooltip.empty(), has_control);
  }
}

// WezTerm refuses a float such as 80.0 for these, so their sliders must write
// whole numbers; the float settings must not be rounded.
TEST(KnownSettingsTest, WholeNumberSettings) {
  struct Case {
    std::string_view name;
    bool integer;
  };
  // The cases mix true and false, so a float setting wrongly marked integer fails just as an
  // unflagged whole-number one does.
  const Case cases[] = {
      {"initial_cols", true},  {"initial_rows", true},       {"scrollback_lines", true},
      {"max_fps", true},       {"animation_fps", true},      {"cursor_blink_rate", true},
      {"text_blink_rate", true}, {"text_blink_rate_rapid", true}, {"tab_max_width", true},
      {"macos_window_background_blur", true}, {"visual_bell.fade_in_duration_ms", true},
      {"visual_bell.fade_out_duration_ms", true}, {"alternate_buffer_wheel_scroll_speed", true},
      {"font_size", false},    {"line_height", false},       {"window_background_opacity", false},
      {"dpi", false},          {"inactive_pane_hsb.saturation", false}, {"window_padding.left", false},
  };
  for (const Case& c : cases) {
    const KnownSetting* setting = find_setting(c.name);
    ASSERT_NE(setting, nullptr) << c.name;
    EXPECT_EQ(setting->control, Control::Slider) << c.name;
    EXPECT_EQ(setting->integer, c.integer) << c.name;
  }
  // The table gives max_fps a maximum of exactly 255, so this passes at the boundary.
  EXPECT_LE(find_setting("max_fps")->max, 255) << "WezTerm holds max_fps in one byte";
}

TEST(KnownSettingsTest, Lookup) {
  EXPECT_EQ(find_setting("color_scheme")->control, Control::Select);
  EXPECT_TRUE(find_setting("color_scheme")->allow_custom);
  EXPECT_EQ(find_setting("colors.foreground")->control, Control::ColorPicker);
  EXPECT_EQ(find_setting("enable_tab_bar")->control, Control::Boolean);
  EXPECT_EQ(find_setting("default_prog")->control, Control::None);
  // "font" is not listed at all, and "Font_Size" shows that lookup is case-sensitive.
  EXPECT_EQ(find_setting("font"), nullptr);
  EXPECT_EQ(find_setting("Font_Size"), nullptr);

  // "color" is false because the next character of "colors..." is not a dot. "colors.foreground"
  // is a full row name rather than a prefix, and "" matches nothing.
  const std::pair<std::string_view, bool> tables[] = {
      {"colors", true},  {"window_padding", true}, {"visual_bell", true}, {"window_frame", true},
      {"color", false},  {"colors.foreground", false}, {"font_size", false}, {"", false},
  };
  for (const auto& [name, is_table] : tables) EXPECT_EQ(is_settings_table(name), is_table) << name;
}

}  // namespace
}  // namespace dialsmith_core::settings
