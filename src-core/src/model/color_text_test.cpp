#include "dialsmith_core/model/color_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dialsmith_core::model {
namespace {

TEST(ColorText, ReadsWhatWezTermReads) {
  struct Case {
    std::string_view text;
    bool read;
  };
  const Case cases[] = {
      // WezTerm's own hex form: 1 to 4 digits per channel, never an alpha.
      {"#abc", true},
      {"#1e1e2e", true},
      {"#1E1E2E", true},
      {"#111222333", true},
      {"#111122223333", true},
      {"#1e1e2ecc", false},
      {"#abcd", false},
      {"#12345", false},
      {"#", false},
      {"#ggg", false},
      {"#1111222233334444", false},
      // X11 forms.
      {"rgb:ff/80/00", true},
      {"rgb:f/8/0", true},
      {"rgb:ffff/8080/0000", true},
      {"rgb:fffff/80/00", false},
      {"rgb:ff/80", false},
      {"rgb:ff//00", false},
      {"hsl:235 100 50", true},
      {"hsl:-10 +100 50", true},
      {"hsl:235.5 100 50", false},
      {"hsl:235 100", false},
      // CSS names, any case, and "transparent".
      {"silver", true},
      {"Black", true},
      {"RebeccaPurple", true},
      {"transparent", true},
      {"  navy  ", true},
      {"blak", false},
      {"dark slate gray", false},
      // CSS functions with units.
      {"rgb(26, 27, 38)", true},
      {"rgb(26 27 38)", true},
      {"rgba(50% 40% 60% 50%)", true},
      {"rgba(26, 27, 38, 0.5)", true},
      {"rgb(26 27 38 / 0.5)", true},
      {"hsl(235deg, 100%, 50%)", true},
      {"hsl(0.5turn 100% 50%)", true},
      {"hwb(120 10% 20%)", true},
      {"hsv(1.2rad, 50%, 50%)", true},
      {"rgb(26, 27)", false},
      {"rgb(26, 27, 38, 1, 2)", false},
      {"rgb(a, b, c)", false},
      {"rgb(26, 27, 38", false},
      {"lab(50 20 30)", false},
      // The CSS parser takes hex without "#", with an alpha too, and after
      // blanks (WezTerm's "#" branch sees only a leading "#").
      {"ff8800", true},
      {"ff8800aa", true},
      {" #1e1e2ecc", true},
      // Nothing else.
      {"", false},
      {"   ", false},
      {"röd", false},
      {"RGB:ff/80/00", false},
  };
  for (const Case& c : cases) EXPECT_EQ(wezterm_reads_color(c.text), c.read) << "'" << c.text << "'";
}

TEST(ColorText, SuggestsRgbaForHexWithAlpha) {
  EXPECT_EQ(rgba_for_hex_with_alpha("#1e1e2ecc"), "rgba(30, 30, 46, 0.8)");
  EXPECT_EQ(rgba_for_hex_with_alpha("#FFFFFF00"), "rgba(255, 255, 255, 0)");
  EXPECT_EQ(rgba_for_hex_with_alpha("#000000ff"), "rgba(0, 0, 0, 1)");
  EXPECT_EQ(rgba_for_hex_with_alpha("#1e1e2e"), std::nullopt);
  EXPECT_EQ(rgba_for_hex_with_alpha("#1e1e2exx"), std::nullopt);
}

}  // namespace
}  // namespace dialsmith_core::model
