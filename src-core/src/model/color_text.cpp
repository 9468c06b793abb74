// Colour texts as WezTerm reads them (contract in color_text.h). WezTerm
// tries its own forms first ("#" hex, "rgb:", "hsl:") and hands anything
// else to a CSS colour parser; the branches are kept in that order so that a
// text refused by one of WezTerm's own forms is refused here too.
#include "dialsmith_core/model/color_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

#include "dialsmith_core/text/numbers.h"

namespace dialsmith_core::model {
namespace {

// CSS Color Module Level 4 named colours, sorted for binary search.
constexpr std::array<std::string_view, 148> kCssNames = {
    "aliceblue", "antiquewhite", "aqua", "aquamarine", "azure", "beige", "bisque", "black", "blanchedalmond",
    "blue", "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse", "chocolate", "coral",
    "cornflowerblue", "cornsilk", "crimson", "cyan", "darkblue", "darkcyan", "darkgoldenrod", "darkgray",
    "darkgreen", "darkgrey", "darkkhaki", "darkmagenta", "darkolivegreen", "darkorange", "darkorchid",
    "darkred", "darksalmon", "darkseagreen", "darkslateblue", "darkslategray", "darkslategrey",
    "darkturquoise", "darkviolet", "deeppink", "deepskyblue", "dimgray", "dimgrey", "dodgerblue", "firebrick",
    "floralwhite", "forestgreen", "fuchsia", "gainsboro", "ghostwhite", "gold", "goldenrod", "gray", "green",
    "greenyellow", "grey", "honeydew", "hotpink", "indianred", "indigo", "ivory", "khaki", "lavender",
    "lavenderblush", "lawngreen", "lemonchiffon", "lightblue", "lightcoral", "lightcyan",
    "lightgoldenrodyellow", "lightgray", "lightgreen", "lightgrey", "lightpink", "lightsalmon",
    "lightseagreen", "lightskyblue", "lightslategray", "lightslategrey", "lightsteelblue", "lightyellow",
    "lime", "limegreen", "linen", "magenta", "maroon", "mediumaquamarine", "mediumblue", "mediumorchid",
    "mediumpurple", "mediumseagreen", "mediumslateblue", "mediumspringgreen", "mediumturquoise",
    "mediumvioletred", "midnightblue", "mintcream", "mistyrose", "moccasin", "navajowhite", "navy", "oldlace",
    "olive", "olivedrab", "orange", "orangered", "orchid", "palegoldenrod", "palegreen", "paleturquoise",
    "palevioletred", "papayawhip", "peachpuff", "peru", "pink", "plum", "powderblue", "purple",
    "rebeccapurple", "red", "rosybrown", "royalblue", "saddlebrown", "salmon", "sandybrown", "seagreen",
    "seashell", "sienna", "silver", "skyblue", "slateblue", "slategray", "slategrey", "snow", "springgreen",
    "steelblue", "tan", "teal", "thistle", "tomato", "turquoise", "violet", "wheat", "white", "whitesmoke",
    "yellow", "yellowgreen",
};

// Kept sorted because reads_css_function binary-searches the lower-cased name before "(".
constexpr std::array<std::string_view, 8> kCssFunctions = {"hsl", "hsla", "hsv", "hsva", "hwb", "hwba", "rgb", "rgba"};
// These are suffixes stripped from one CSS argument; at most one is stripped, the first match in
// this order.
constexpr std::array<std::string_view, 5> kUnits = {"%", "deg", "grad", "rad", "turn"};

// Returns true for an empty string, so every caller checks the length first.
bool all_hex(std::string_view s) {
  return std::ranges::all_of(s, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The same six characters std::isspace accepts in the C locale, without depending on the current
// locale.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Runs of blanks collapse and the ends give no empty fields: "  a  b " gives {"a", "b"}, and a
// text of only blanks gives none.
std::vector<std::string_view> split_blanks(std::string_view s) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    if (i > start) fields.push_back(s.substr(start, i - start));
  }
  return fields;
}

// WezTerm's "#" form: 1 to 4 hex digits per channel, the same for all three.
bool reads_x11_hex(std::string_view digits) {
  // A length divisible by 3 and at most 12 means 1 to 4 digits per channel. "#abc" (3) and
  // "#111122223333" (12) pass, while "#abcd" and an eight-digit alpha form fail.
  return !digits.empty() && digits.size() % 3 == 0 && digits.size() <= 12 && all_hex(digits);
}

// "rgb:R/G/B", each field 1 to 4 hex digits.
bool reads_x11_rgb(std::string_view fields) {
  // Each slash-separated field is checked as it is cut off. An empty field, as in "ff//00", fails
  // at once, and the count must end at exactly three.
  int count = 0;
  while (true) {
    const std::size_t slash = fields.find('/');
    const std::string_view field = fields.substr(0, slash);
    if (field.empty() || field.size() > 4 || !all_hex(field)) return false;
    ++count;
    if (slash == std::string_view::npos) break;
    fields.remove_prefix(slash + 1);
  }
  return count == 3;
}

// A whole number as Rust's i32 parser reads it: an optional sign, then digits.
bool is_i32(std::string_view s) {
  // std::from_chars takes a leading '-' but not '+', so a '+' is dropped first. The empty check
  // then rejects "+" alone, and values outside int's range fail with an error.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return error == std::errc() && end == s.data() + s.size() && !s.empty();
}

// "hsl:H S L": three whole numbers separated by blanks.
bool reads_x11_hsl(std::string_view fields) {
  // "235.5" fails because from_chars stops at the '.', so the end does not reach the field's end.
  const std::vector<std::string_view> parts = split_blanks(fields);
  return parts.size() == 3 && std::ranges::all_of(parts, is_i32);
}

// One argument of a CSS colour function: a number, optionally with a unit.
bool is_css_argument(std::string_view arg) {
  // The argument must be longer than the unit, so a bare "%" keeps its suffix and fails as a
  // number, while "0.5turn" is read as 0.5.
  for (std::string_view unit : kUnits) {
    if (arg.size() > unit.size() && arg.ends_with(unit)) {
      arg.remove_suffix(unit.size());
      break;
    }
  }
  return text::parse_decimal_f64(arg).has_value();
}

bool reads_css_function(std::string_view s) {
  const std::size_t open = s.find('(');
  // The function name is everything before the first '(' and must match exactly; reads_css has
  // already lower-cased it.
  if (open == std::string_view::npos || !s.ends_with(')')) return false;
  if (!std::ranges::binary_search(kCssFunctions, s.substr(0, open))) return false;
  // Takes the text between the parentheses. Turning commas and slashes into blanks lets "26, 27,
  // 38" and "26 27 38 / 0.5" both split into fields.
  std::string args(s.substr(open + 1, s.size() - open - 2));
  std::ranges::replace(args, ',', ' ');
  std::ranges::replace(args, '/', ' ');
  const std::vector<std::string_view> parts = split_blanks(args);
  return (parts.size() == 3 || parts.size() == 4) && std::ranges::all_of(parts, is_css_argument);
}

bool reads_css_hex(std::string_view digits) {
  // Unlike the "#" form, the CSS hex form allows 4 and 8 digits, that is, an alpha channel.
  return (digits.size() == 3 || digits.size() == 4 || digits.size() == 6 || digits.size() == 8) && all_hex(digits);
}

// The CSS parser: trimmed, ASCII case folded.
bool reads_css(std::string_view raw) {
  // The text is trimmed and then lower-cased, so "  navy  " and "RebeccaPurple" match the
  // lower-case name table.
  std::size_t begin = 0;
  std::size_t end = raw.size();
  while (begin < end && is_blank(raw[begin])) ++begin;
  while (end > begin && is_blank(raw[end - 1])) --end;
  std::string s(raw.substr(begin, end - begin));
  std::ranges::transform(s, s.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  if (s.empty()) return false;
  if (s == "transparent" || std::ranges::binary_search(kCssNames, std::string_view(s))) return true;
  // A '#' is seen here only after leading blanks, because wezterm_reads_color sends a leading "#"
  // to the X11 branch. That is why " #1e1e2ecc" reads while "#1e1e2ecc" does not.
  if (s[0] == '#') return reads_css_hex(std::string_view(s).substr(1));
  if (s.find('(') != std::string::npos) return reads_css_function(s);
  // Bare hex without a '#', such as "ff8800" or "ff8800aa".
  return reads_css_hex(s);
}

}  // namespace

bool wezterm_reads_color(std::string_view text) {
  // Any byte of 0x80 or above is refused outright, so "röd" fails before any branch runs.
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return false;
  }
  // The prefixes are case-sensitive. "RGB:ff/80/00" therefore falls through to the CSS parser,
  // where it is neither a name nor a function nor hex.
  if (text[0] == '#') return reads_x11_hex(text.substr(1));
  if (text.starts_with("rgb:")) return reads_x11_rgb(text.substr(4));
  if (text.starts_with("hsl:")) return reads_x11_hsl(text.substr(4));
  return reads_css(text);
}

std::optional<std::string> rgba_for_hex_with_alpha(std::string_view text) {
  // Only the nine-character "#RRGGBBAA" form gets a suggestion; "#1e1e2e" and non-hex digits give
  // nullopt.
  if (text.size() != 9 || text[0] != '#' || !all_hex(text.substr(1))) return std::nullopt;
  unsigned channels[4] = {};
  for (int i = 0; i < 4; ++i) {
    // Each pair of digits is read in base 16; the all_hex check above ensures every read succeeds.
    std::from_chars(text.data() + 1 + 2 * i, text.data() + 3 + 2 * i, channels[i], 16);
  }
  // Two decimals are as fine as a byte of alpha needs (1/255 < 0.005).
  const double alpha = static_cast<double>(channels[3]) / 255.0;
  // Rounds half up to two decimals, which works because alpha is never negative. For "cc" = 204:
  // 204 / 255 = 0.8, 80 + 0.5 truncates to 80, giving 0.8. "00" gives 0 and "ff" gives 1.
  const double rounded = static_cast<double>(static_cast<long>(alpha * 100.0 + 0.5)) / 100.0;
  return "rgba(" + std::to_string(channels[0]) + ", " + std::to_string(channels[1]) + ", " +
         std::to_string(channels[2]) + ", " + text::plain_number(rounded) + ")";
}

}  // namespace dialsmith_core::model
