/*
 * Decodes colour text in hex, rgb(), rgba(), hsl() and hsla() notation into a ParsedColor holding
 * a hex string, three channel bytes and a float alpha. The functional notations share
 * decode_function. It splits the text between the prefix and the closing parenthesis into trimmed
 * comma pieces, then reads the first three with either the decimal channel reader or the HSL
 * reader. The alpha forms also append the alpha's byte to the hex. Each parser returns nullopt on
 * malformed input instead of a partial colour.
 */
#include "dialsmith_core/widgets/kinds/color_decode.h"

#include <cmath>
#include <utility>
#include <vector>

#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::widgets::implementations::color_picker {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes a byte as two lowercase hex digits, high nibble first: 171 gives "ab".
void append_hex_byte(std::string& out, std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0x0f]);
}

std::string hex_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::string out = "#";
  append_hex_byte(out, r);
  append_hex_byte(out, g);
  append_hex_byte(out, b);
  return out;
}

// A channel: an optional "+", then decimal digits, at most 255.
std::optional<std::uint8_t> parse_channel(std::string_view text) {
  // Only "+" is skipped; a minus sign fails the digit check, so negative channels are rejected.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit, so "0255" passes and "256" fails as soon as its last digit is
    // read.
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

// The comma-separated, trimmed pieces between `prefix` and the closing ")",
// if there are exactly `count` of them.
std::optional<std::vector<std::string_view>> split_pieces(std::string_view text, std::string_view prefix,
                                                          std::size_t count) {
  // The text must start with the prefix and end with ")" exactly, with no surrounding spaces, and
  // must be valid UTF-8.
  if (!text.starts_with(prefix) || !text.ends_with(')') || !text::is_valid_utf8(text)) return std::nullopt;
  std::string_view inner = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t comma = inner.find(',');
    pieces.push_back(text::trim(inner.substr(0, comma)));
    // Stops as soon as there are more pieces than expected, without splitting the rest.
    if (pieces.size() > count) return std::nullopt;
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  // Too few pieces also fails. Empty pieces, as in "rgb(1,,3)", pass this count and are rejected
  // by the readers.
  if (pieces.size() != count) return std::nullopt;
  return pieces;
}

std::optional<std::array<std::uint8_t, 3>> parse_channels(const std::vector<std::string_view>& pieces) {
  // Reads pieces 0 to 2, which split_pieces has already checked exist.
  auto r = parse_channel(pieces[0]);
  auto g = parse_channel(pieces[1]);
  auto b = parse_channel(pieces[2]);
  if (!r || !g || !b) return std::nullopt;
  return std::array<std::uint8_t, 3>{*r, *g, *b};
}

// The alpha byte: alpha * 255 clamped to 0..255, truncated; NaN gives 0.
std::uint8_t alpha_byte(float alpha) {
  const float scaled = alpha * 255.0f;
  if (std::isnan(scaled)) return 0;
  if (scaled <= 0.0f) return 0;
  if (scaled >= 255.0f) return 255;
  // Truncates rather than rounds: alpha 0.5 gives 127.5 and so byte 127, where to_channel would
  // give 128.
  return static_cast<std::uint8_t>(scaled);
}

std::uint8_t to_channel(float fraction) {
  // Rounds to nearest, so 0.5 gives 128. NaN and negative values give 0, and values past 1 give
  // 255.
  const float rounded = std::round(fraction * 255.0f);
  if (std::isnan(rounded) || rounded <= 0.0f) return 0;
  if (rounded >= 255.0f) return 255;
  return static_cast<std::uint8_t>(rounded);
}

// Hue, saturation and lightness pieces as fractions; saturation and
// lightness lose every trailing "%".
std::optional<std::array<std::uint8_t, 3>> parse_hsl_pieces(const std::vector<std::string_view>& pieces) {
  auto strip_percent = [](std::string_view piece) {
    while (!piece.empty() && piece.back() == '%') piece.remove_suffix(1);
    return piece;
  };
  auto h = text::parse_decimal_f32(pieces[0]);
  auto s = text::parse_decimal_f32(strip_percent(pieces[1]));
  auto l = text::parse_decimal_f32(strip_percent(pieces[2]));
  if (!h || !s || !l) return std::nullopt;
  // Hue is in degrees and divided by 360; saturation and lightness are divided by 100. None is
  // clamped, so a hue of 360 gives 1.0, which falls in the last sector.
  return hsl_to_rgb(*h / 360.0f, *s / 100.0f, *l / 100.0f);
}

using ChannelReader = std::optional<std::array<std::uint8_t, 3>> (*)(const std::vector<std::string_view>&);

// A functional notation: three colour pieces read by `read_channels`, and
// with `with_alpha` a fourth piece, the alpha, whose byte joins the hex text.
std::optional<ParsedColor> decode_function(std::string_view text, std::string_view prefix,
                                           ChannelReader read_channels, bool with_alpha) {
  auto pieces = split_pieces(text, prefix, with_alpha ? 4 : 3);
  if (!pieces) return std::nullopt;
  auto channels = read_channels(*pieces);
  if (!channels) return std::nullopt;
  auto [r, g, b] = *channels;
  // Alpha defaults to 1 for rgb() and hsl().
  ParsedColor color{hex_of(r, g, b), r, g, b, 1.0f};
  if (with_alpha) {
    auto alpha = text::parse_decimal_f32((*pieces)[3]);
    if (!alpha) return std::nullopt;
    // The raw alpha is stored unclamped in a, while the hex byte is clamped. "rgba(0,0,0,2)" keeps
    // a = 2 with the byte ff.
    color.a = *alpha;
    append_hex_byte(color.hex, alpha_byte(*alpha));
  }
  return color;
}

}  // namespace

nlohmann::json ParsedColor::to_json() const {
  nlohmann::json out = nlohmann::json::object();
  // JSON has no NaN or infinity, so a non-finite alpha is written as null.
  out["a"] = std::isfinite(a) ? nlohmann::json(static_cast<double>(a)) : nlohmann::json(nullptr);
  out["b"] = static_cast<unsigned>(b);
  out["g"] = static_cast<unsigned>(g);
  out["hex"] = hex;
  out["r"] = static_cast<unsigned>(r);
  return out;
}

std::optional<ParsedColor> parse_hex_color(std::string_view text) {
  while (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  // The fourth byte starts at 255 and is filled only when eight digits are given.
  std::array<std::uint8_t, 4> bytes{0, 0, 0, 255};
  for (std::size_t i = 0; i < text.size() / 2; ++i) {
    const int high = hex_digit_value(text[2 * i]);
    const int low = hex_digit_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  // "#ff000080" gives a = 128/255, about 0.502; six digits give 1.
  const float a = text.size() == 8 ? static_cast<float>(bytes[3]) / 255.0f : 1.0f;
  // Appended rather than "#" + text: GCC 12 reports a false overlap
  // (-Wrestrict) for the operator+ form in optimised builds.
  std::string hex = "#";
  // The hex text keeps the input's digits and letter case after a single "#".
  hex.append(text);
  return ParsedColor{std::move(hex), bytes[0], bytes[1], bytes[2], a};
}

std::optional<ParsedColor> parse_rgb_color(std::string_view text) {
  return decode_function(text, "rgb(", parse_channels, false);
}

std::optional<ParsedColor> parse_rgba_color(std::string_view text) {
  return decode_function(text, "rgba(", parse_channels, true);
}

std::optional<ParsedColor> parse_hsl_color(std::string_view text) {
  return decode_function(text, "hsl(", parse_hsl_pieces, false);
}

std::optional<ParsedColor> parse_hsla_color(std::string_view text) {
  return decode_function(text, "hsla(", parse_hsl_pieces, true);
}

std::array<std::uint8_t, 3> hsl_to_rgb(float h, float s, float l) {
  // c is the chroma, x the middle component before the offset, and m the offset added to every
  // channel. For h=0, s=1, l=0.5 these give c=1, x=0, m=0, and so 255, 0, 0.
  const float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
  const float x = c * (1.0f - std::fabs(std::fmod(6.0f * h, 2.0f) - 1.0f));
  const float m = l + c * -0.5f;

  // The sector bounds are the single-precision values nearest to 1/6, 1/3,
  // 2/3 and 5/6; every test is strict.
  float r = c, g = 0.0f, b = x;
  if (h < 1.0f / 6.0f) {
    r = c, g = x, b = 0.0f;
  } else if (h < 1.0f / 3.0f) {
    r = x, g = c, b = 0.0f;
  } else if (h < 0.5f) {
    r = 0.0f, g = c, b = x;
  } else if (h < 2.0f / 3.0f) {
    r = 0.0f, g = x, b = c;
  } else if (h < 5.0f / 6.0f) {
    r = x, g = 0.0f, b = c;
  }
  return {to_channel(r + m), to_channel(g + m), to_channel(b + m)};
}

}  // namespace dialsmith_core::widgets::implementations::color_picker
