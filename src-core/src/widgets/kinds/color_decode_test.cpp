/*
 * Table-driven tests fix the behavior of the color text decoders, each of which turns one string
 * into an optional ParsedColor holding the hex text, integer channels and a float alpha. The tests
 * also check hsl_to_rgb and ParsedColor::to_json directly. Each decode test fills an array of
 * DecodeCase rows, and every row names its own decoder. Each row goes to expect_color, which
 * either compares every field or checks that decoding failed. Expected alphas are exact
 * single-precision values, so the tables also record truncation, clamping and the handling of
 * infinity and not-a-number.
 */
#include "dialsmith_core/widgets/kinds/color_decode.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace dialsmith_core::widgets::implementations::color_picker {
namespace {

using Decoder = std::optional<ParsedColor> (*)(std::string_view);

// Expected alpha for texts that spell out infinity or overflow past the float range.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Only a marker: expect_color tests it with std::isnan, because NaN compares unequal even to
// itself.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every field a successful decode must reproduce exactly. hex is the text ParsedColor carries: for
// hex input it is the input with all leading '#' reduced to one, and for the functional forms it
// is lowercase hex rebuilt from the channels, with an alpha pair for rgba and hsla.
struct Expected {
  std::string hex;
  int r, g, b;
  float a;
};

// Carrying the decoder as a function pointer lets one helper serve every table; text is a view
// onto the row's string literal.
struct DecodeCase {
  Decoder decode;
  std::string_view text;
  std::optional<Expected> expected;  // nullopt: the text does not decode
};

// SCOPED_TRACE adds the input text to any failure report for this row.
void expect_color(const DecodeCase& c) {
  SCOPED_TRACE(std::string(c.text));
  const std::optional<ParsedColor> got = c.decode(c.text);
  if (!c.expected) {
    // The streamed message is built only when the expectation fails, which is exactly when got
    // holds a value, so got->hex is never read from an empty optional.
    EXPECT_FALSE(got.has_value()) << "decoded to " << got->hex;
    return;
  }
  // A fatal assertion here returns from expect_color only, so the caller's loop still runs the
  // remaining rows.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->hex, c.expected->hex);
  EXPECT_EQ(got->r, c.expected->r);
  EXPECT_EQ(got->g, c.expected->g);
  EXPECT_EQ(got->b, c.expected->b);
  // A NaN expectation accepts any NaN, so "-nan" and "NaN" rows both pass without the sign being
  // checked.
  if (std::isnan(c.expected->a)) {
    EXPECT_TRUE(std::isnan(got->a));
  } else {
    EXPECT_EQ(got->a, c.expected->a);  // exact: single-precision arithmetic throughout
  }
}

// Hex text keeps its letter case in the hex field. In the eight-digit form the last pair is the
// alpha byte divided by 255, so "#ff000080" gives 128 / 255. Only six or eight digits decode;
// shorthand, odd lengths, signs, spaces and non-digit bytes all fail.
TEST(ParseHexColor, DecodesPairsAndKeepsTheTextAsWritten) {
  const DecodeCase cases[] = {
      {parse_hex_color, "#FF8000", Expected{"#FF8000", 255, 128, 0, 1.0f}},
      {parse_hex_color, "#1e1e2e", Expected{"#1e1e2e", 30, 30, 46, 1.0f}},
      {parse_hex_color, "#ff000080", Expected{"#ff000080", 255, 0, 0, 128.0f / 255.0f}},
      {parse_hex_color, "#000000FF", Expected{"#000000FF", 0, 0, 0, 1.0f}},
      {parse_hex_color, "#00000000", Expected{"#00000000", 0, 0, 0, 0.0f}},
      // Every leading "#" goes, and none is required.
      {parse_hex_color, "##ff0000", Expected{"#ff0000", 255, 0, 0, 1.0f}},
      {parse_hex_color, "ff0000", Expected{"#ff0000", 255, 0, 0, 1.0f}},
      {parse_hex_color, "#abc", std::nullopt},
      {parse_hex_color, "#ff00008", std::nullopt},
      {parse_hex_color, "#ff0000801", std::nullopt},
      {parse_hex_color, "", std::nullopt},
      {parse_hex_color, "#", std::nullopt},
      {parse_hex_color, "#12345g", std::nullopt},
      {parse_hex_color, "#+f0000", std::nullopt},
      {parse_hex_color, "# f0000", std::nullopt},
      // Six bytes that are not six characters.
      {parse_hex_color, "#\xc3\xa9\xc3\xa9\xc3\xa9", std::nullopt},
  };
  for (const DecodeCase& c : cases) expect_color(c);
}

// Channels are decimal integers from 0 to 255, with at most one plus sign and with leading zeros
// allowed ("0255" is 255); each is trimmed of white space, and the hex is rebuilt in lowercase.
// Exactly three channels, a lowercase "rgb(" at the very start and a closing ")" are required, and
// a twenty-digit channel fails just as 256 does.
TEST(ParseRgbColor, ReadsThreeTrimmedChannels) {
  const DecodeCase cases[] = {
      {parse_rgb_color, "rgb(255, 128, 0)", Expected{"#ff8000", 255, 128, 0, 1.0f}},
      {parse_rgb_color, "rgb( 255 , 128 , 0 )", Expected{"#ff8000", 255, 128, 0, 1.0f}},
      {parse_rgb_color, "rgb(0,0,0)", Expected{"#000000", 0, 0, 0, 1.0f}},
      {parse_rgb_color, "rgb(+1, 2, 3)", Expected{"#010203", 1, 2, 3, 1.0f}},
      {parse_rgb_color, "rgb(0255, 007, 10)", Expected{"#ff070a", 255, 7, 10, 1.0f}},
      // Unicode white space (no-break space, ideographic space, tab) is trimmed.
      {parse_rgb_color, "rgb(\xc2\xa0" "1\xe3\x80\x80,\t2\n, 3)", Expected{"#010203", 1, 2, 3, 1.0f}},
      {parse_rgb_color, "rgb(256, 0, 0)", std::nullopt},
      {parse_rgb_color, "rgb(-1, 0, 0)", std::nullopt},
      {parse_rgb_color, "rgb(1.5, 2, 3)", std::nullopt},
      {parse_rgb_color, "rgb(+, 2, 3)", std::nullopt},
      {parse_rgb_color, "rgb(++1, 2, 3)", std::nullopt},
      {parse_rgb_color, "rgb(, 2, 3)", std::nullopt},
      {parse_rgb_color, "rgb(1 2, 2, 3)", std::nullopt},
      {parse_rgb_color, "rgb(1,2,3,)", std::nullopt},
      {parse_rgb_color, "rgb(1, 2)", std::nullopt},
      {parse_rgb_color, "rgb(300, x)", std::nullopt},
      {parse_rgb_color, "rgb()", std::nullopt},
      {parse_rgb_color, "rgb(1, 2, 3", std::nullopt},
      {parse_rgb_color, "RGB(1, 2, 3)", std::nullopt},
      {parse_rgb_color, " rgb(1, 2, 3)", std::nullopt},
      {parse_rgb_color, "rgba(1, 2, 3, 1)", std::nullopt},
      {parse_rgb_color, "rgb(99999999999999999999, 0, 0)", std::nullopt},
  };
  for (const DecodeCase& c : cases) expect_color(c);
}

// Alpha is a decimal float with an optional sign, a leading or trailing point, and an exponent.
// Its byte is alpha times 255, clamped to 0..255 and truncated: 0.5 gives 127.5, hence 7f; 2 and
// 1.5 give ff; -0.5 gives 00. The ParsedColor keeps the alpha exactly as read, unclamped.
TEST(ParseRgbaColor, TruncatesTheAlphaByteAndKeepsAlphaAsWritten) {
  // Infinity gives byte ff, while minus infinity and NaN give 00. 1e-40 survives as a subnormal
  // float instead of flushing to zero, but 1e-50 and a huge negative exponent read as zero. Hex,
  // percent, empty and doubly signed alphas fail.
  const DecodeCase cases[] = {
      {parse_rgba_color, "rgba(255, 0, 0, 0.5)", Expected{"#ff00007f", 255, 0, 0, 0.5f}},
      {parse_rgba_color, "rgba(0, 0, 0, 2)", Expected{"#000000ff", 0, 0, 0, 2.0f}},
      {parse_rgba_color, "rgba(0, 0, 0, 1)", Expected{"#000000ff", 0, 0, 0, 1.0f}},
      {parse_rgba_color, "rgba(0, 0, 0, 0)", Expected{"#00000000", 0, 0, 0, 0.0f}},
      {parse_rgba_color, "rgba(0, 0, 0, 1.5)", Expected{"#000000ff", 0, 0, 0, 1.5f}},
      {parse_rgba_color, "rgba(0, 0, 0, -0.5)", Expected{"#00000000", 0, 0, 0, -0.5f}},
      // 0.1 * 255 is 25.5 in single precision: truncated, not rounded.
      {parse_rgba_color, "rgba(1, 2, 3, 0.1)", Expected{"#01020319", 1, 2, 3, 0.1f}},
      {parse_rgba_color, "rgba(0, 0, 0, .5)", Expected{"#0000007f", 0, 0, 0, 0.5f}},
      {parse_rgba_color, "rgba(0, 0, 0, 5.)", Expected{"#000000ff", 0, 0, 0, 5.0f}},
      {parse_rgba_color, "rgba(0, 0, 0, +5E-1)", Expected{"#0000007f", 0, 0, 0, 0.5f}},
      {parse_rgba_color, "rgba(0, 0, 0, 1.e-1)", Expected{"#00000019", 0, 0, 0, 0.1f}},
      // The words for infinity and not-a-number, in any letter case, with a sign.
      {parse_rgba_color, "rgba(0, 0, 0, NaN)", Expected{"#00000000", 0, 0, 0, kNaN}},
      {parse_rgba_color, "rgba(0, 0, 0, -nan)", Expected{"#00000000", 0, 0, 0, kNaN}},
      {parse_rgba_color, "rgba(0, 0, 0, inf)", Expected{"#000000ff", 0, 0, 0, kInf}},
      {parse_rgba_color, "rgba(0, 0, 0, +Infinity)", Expected{"#000000ff", 0, 0, 0, kInf}},
      {parse_rgba_color, "rgba(0, 0, 0, -INF)", Expected{"#00000000", 0, 0, 0, -kInf}},
      // Beyond the float range: infinity or zero, as the reader rounds.
      {parse_rgba_color, "rgba(0, 0, 0, 1e39)", Expected{"#000000ff", 0, 0, 0, kInf}},
      {parse_rgba_color, "rgba(0, 0, 0, -0.0001e44)", Expected{"#00000000", 0, 0, 0, -kInf}},
      {parse_rgba_color, "rgba(0, 0, 0, 1e-50)", Expected{"#00000000", 0, 0, 0, 0.0f}},
      {parse_rgba_color, "rgba(0, 0, 0, 12345e-99999999999999)", Expected{"#00000000", 0, 0, 0, 0.0f}},
      {parse_rgba_color, "rgba(0, 0, 0, 1e-40)", Expected{"#00000000", 0, 0, 0, 1e-40f}},
      {parse_rgba_color, "rgba(0, 0, 0, nan(1))", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0, infinit)", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0, +-1)", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0, --1)", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0, +)", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0, .)", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0, 1e)", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0, 0x1)", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0, 0.5%)", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0, )", std::nullopt},
      {parse_rgba_color, "rgba(0, 0, 0)", std::nullopt},
      {parse_rgba_color, "rgba(256, 0, 0, 1)", std::nullopt},
      {parse_rgba_color, "rgb(0, 0, 0, 1)", std::nullopt},
  };
  for (const DecodeCase& c : cases) expect_color(c);
}

// For "hsl(210, 50%, 40%)": C = (1 - |2*0.4 - 1|) * 0.5 = 0.4, and sector 3 gives (0, X, C) with X
// = 0.2. Then m = 0.4 - 0.2 = 0.2, so the channels are 0.2, 0.4 and 0.6, which times 255 give 51,
// 102 and 153, i.e. #336699.
TEST(ParseHslColor, ConvertsInSinglePrecisionWithoutWrappingTheHue) {
  // Hue 400 is not reduced to 40. As a fraction above one it falls in the last sector (C, 0, X),
  // where X = 1 - |400/60 mod 2 - 1| ≈ 0.667 gives blue 170 instead of green. Hue -30 lands in the
  // first sector and comes out pure red.
  const DecodeCase cases[] = {
      {parse_hsl_color, "hsl(210, 50%, 40%)", Expected{"#336699", 0x33, 0x66, 0x99, 1.0f}},
      // 127.5 rounds half away from zero.
      {parse_hsl_color, "hsl(120, 100%, 25%)", Expected{"#008000", 0, 128, 0, 1.0f}},
      {parse_hsl_color, "hsl(0, 0%, 50%)", Expected{"#808080", 128, 128, 128, 1.0f}},
      {parse_hsl_color, "hsl(0, 100%, 50%)", Expected{"#ff0000", 255, 0, 0, 1.0f}},
      {parse_hsl_color, "hsl(360, 100%, 50%)", Expected{"#ff0000", 255, 0, 0, 1.0f}},
      {parse_hsl_color, "hsl(400, 100%, 50%)", Expected{"#ff00aa", 255, 0, 170, 1.0f}},
      {parse_hsl_color, "hsl(-30, 100%, 50%)", Expected{"#ff0000", 255, 0, 0, 1.0f}},
      {parse_hsl_color, "hsl(240, 100%, 50%)", Expected{"#0000ff", 0, 0, 255, 1.0f}},
      {parse_hsl_color, "hsl(0, 0%, 100%)", Expected{"#ffffff", 255, 255, 255, 1.0f}},
      // "%" is optional, and any number of them goes.
      {parse_hsl_color, "hsl(120, 100, 50)", Expected{"#00ff00", 0, 255, 0, 1.0f}},
      {parse_hsl_color, "hsl( 120 , 100%% , 50%%% )", Expected{"#00ff00", 0, 255, 0, 1.0f}},
      // Out-of-range inputs are clamped per channel; NaN channels are 0.
      {parse_hsl_color, "hsl(0, 0%, 150%)", Expected{"#ffffff", 255, 255, 255, 1.0f}},
      {parse_hsl_color, "hsl(NaN, 100%, 50%)", Expected{"#ff0000", 255, 0, 0, 1.0f}},
      {parse_hsl_color, "hsl(0, 0%, nan)", Expected{"#000000", 0, 0, 0, 1.0f}},
      {parse_hsl_color, "hsl(120deg, 100%, 50%)", std::nullopt},
      {parse_hsl_color, "hsl(120, 50 %, 50%)", std::nullopt},
      {parse_hsl_color, "hsl(120, %, 50%)", std::nullopt},
      {parse_hsl_color, "hsl(120, 50%, 50%, 1)", std::nullopt},
      {parse_hsl_color, "hsla(120, 50%, 50%)", std::nullopt},
      {parse_hsl_color, "hsl(120, 50%)", std::nullopt},
  };
  for (const DecodeCase& c : cases) expect_color(c);
}

// The color part matches hsl, and the alpha follows the rgba rules: 0.3 * 255 = 76.5 truncates to
// 76 (4c), 2 clamps to ff, and NaN gives 00 while the channels stay intact.
TEST(ParseHslaColor, ConvertsLikeHslWithAnRgbaAlpha) {
  const DecodeCase cases[] = {
      {parse_hsla_color, "hsla(120, 50%, 50%, 0.3)", Expected{"#40bf404c", 0x40, 0xbf, 0x40, 0.3f}},
      {parse_hsla_color, "hsla(210, 50%, 40%, 1)", Expected{"#336699ff", 0x33, 0x66, 0x99, 1.0f}},
      {parse_hsla_color, "hsla(400, 100%, 50%, 2)", Expected{"#ff00aaff", 255, 0, 170, 2.0f}},
      {parse_hsla_color, "hsla(0, 100%, 50%, nan)", Expected{"#ff000000", 255, 0, 0, kNaN}},
      {parse_hsla_color, "hsla(120, 50%, 50%)", std::nullopt},
      {parse_hsla_color, "hsla(120, 50%, 50%, 0.3%)", std::nullopt},
      {parse_hsla_color, "hsl(120, 50%, 50%, 0.3)", std::nullopt},
  };
  for (const DecodeCase& c : cases) expect_color(c);
}

// Inputs here are fractions: hue in turns, and saturation and lightness in 0..1. At hue 0.16, H' =
// 0.96, so green is 0.96 * 255 = 244.8, which rounds to 245, just short of the 255 reached at 1/6.
TEST(HslToRgb, SectorsAndRounding) {
  struct Case {
    float h, s, l;
    int r, g, b;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, 0, 0, 0},
      {0.0f, 1.0f, 1.0f, 255, 255, 255},
      {1.0f / 12.0f, 1.0f, 0.5f, 255, 128, 0},   // first sector: (C, X, 0)
      {0.16f, 1.0f, 0.5f, 255, 245, 0},          // just below 1/6
      {0.25f, 1.0f, 0.5f, 128, 255, 0},          // (X, C, 0)
      {5.0f / 12.0f, 1.0f, 0.5f, 0, 255, 128},   // (0, C, X)
      {7.0f / 12.0f, 1.0f, 0.5f, 0, 128, 255},   // (0, X, C)
      {0.75f, 1.0f, 0.5f, 128, 0, 255},          // (X, 0, C)
      {0.83f, 1.0f, 0.5f, 250, 0, 255},          // just below 5/6
      {11.0f / 12.0f, 1.0f, 0.5f, 255, 0, 128},  // (C, 0, X)
      {1.0f, 1.0f, 0.5f, 255, 0, 0},             // a full turn falls in the last sector
      {2.0f, 1.0f, 0.5f, 255, 0, 0},
      {-0.25f, 1.0f, 0.5f, 255, 0, 0},  // negative hues fall in the first sector
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ", " << c.s << ", " << c.l);
    auto [r, g, b] = hsl_to_rgb(c.h, c.s, c.l);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
}

// Keys come out sorted, and alpha is widened to double, so 0.1f prints as its exact double value
// rather than 0.1. Infinity and NaN have no JSON number form and become null; hex is emitted
// exactly as stored.
TEST(ParsedColorJson, SortedKeysWithAlphaWidenedOrNull) {
  EXPECT_EQ(ParsedColor({"#FF8000", 255, 128, 0, 1.0f}).to_json().dump(),
            R"({"a":1.0,"b":0,"g":128,"hex":"#FF8000","r":255})");
  EXPECT_EQ(ParsedColor({"#000000ff", 0, 0, 0, kInf}).to_json().dump(), R"({"a":null,"b":0,"g":0,"hex":"#000000ff","r":0})");
  EXPECT_EQ(ParsedColor({"#00000000", 0, 0, 0, kNaN}).to_json()["a"], nullptr);
  EXPECT_EQ(ParsedColor({"#000000", 0, 0, 0, 0.1f}).to_json()["a"].get<double>(), static_cast<double>(0.1f));
}

}  // namespace
}  // namespace dialsmith_core::widgets::implementations::color_picker
