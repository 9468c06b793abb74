// Decoding of colour notations into channels, for the colour picker's display.
//
// Each decoder takes one whole notation and yields the decoded colour, or
// nothing when the text does not fit; decoding never reports an error. Inside
// the parentheses the pieces are split at commas and trimmed of Unicode white
// space; channels are whole numbers 0..255 ("+" allowed), every other number
// is a 32-bit float ("0.5", "1e-1", "inf", "NaN", an optional sign). All
// arithmetic is single precision.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dialsmith_core::widgets::implementations::color_picker {

struct ParsedColor {
  // "#" and the hexadecimal channels (see each decoder for its letter case).
  std::string hex;
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  // 1.0 when the notation carries no alpha; otherwise as written, not clamped.
  float a = 1.0f;

  // {"a": 1.0, "b": 0, "g": 128, "hex": "#FF8000", "r": 255}; a non-finite
  // alpha is null.
  nlohmann::json to_json() const;

  friend bool operator==(const ParsedColor&, const ParsedColor&) = default;
};

// "#rrggbb" or "#rrggbbaa" (any number of leading "#", either letter case).
// `hex` keeps the digits as written; `a` is the alpha byte / 255.
std::optional<ParsedColor> parse_hex_color(std::string_view text);

// "rgb(r, g, b)"; `hex` is lower-case "#rrggbb".
std::optional<ParsedColor> parse_rgb_color(std::string_view text);

// "rgba(r, g, b, a)"; the alpha byte of `hex` is a * 255 clamped to 0..255
// and truncated (NaN gives 0), while `a` keeps the alpha as written.
std::optional<ParsedColor> parse_rgba_color(std::string_view text);

// "hsl(h, s%, l%)": hue in degrees (not wrapped), saturation and lightness in
// percent (trailing "%" optional); `hex` is lower-case "#rrggbb".
std::optional<ParsedColor> parse_hsl_color(std::string_view text);

// "hsla(h, s%, l%, a)": the colour as for hsl, the alpha as for rgba
// (`hex` is lower-case "#rrggbbaa").
std::optional<ParsedColor> parse_hsla_color(std::string_view text);

// Hue as a fraction of a full turn, saturation and lightness as fractions of
// 1; returns red, green, blue rounded half away from zero and clamped.
std::array<std::uint8_t, 3> hsl_to_rgb(float h, float s, float l);

}  // namespace dialsmith_core::widgets::implementations::color_picker
