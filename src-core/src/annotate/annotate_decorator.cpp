#include "annotate_decorator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::annotate::detail {

namespace {

using settings::Control;
using settings::KnownSetting;

// The options of a select, split as the select widget splits them.
std::vector<std::string> split_options(std::string_view options) {
  std::vector<std::string> out;
  while (!options.empty()) {
    const std::size_t comma = options.find(',');
    const std::string_view piece = text::trim(options.substr(0, comma));
    if (!piece.empty()) out.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return out;
}

std::string join(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& piece : pieces) {
    if (!out.empty()) out += ", ";
    out += piece;
  }
  return out;
}

bool is_hex_colour(std::string_view s) {
  return s.size() == 7 && s[0] == '#' &&
         std::ranges::all_of(s.substr(1), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A text a select can list as an option: the decorator quotes it, the widget
// splits at commas and trims each piece.
bool listable(std::string_view s) {
  return !s.empty() && s.find_first_of("\",") == std::string_view::npos && text::trim(s) == s;
}

std::string with_tooltip(const KnownSetting& setting) {
  return "tooltip=\"" + std::string(setting.tooltip) + "\"";
}

// The decorator for a literal, or why there is none.

}  // namespace

// The widget reads a string literal as Lua decodes it, so escapes are fine;
// a string whose escapes make bytes outside UTF-8 is never listed as an
// option, since the option would not be the file's value.
std::expected<std::string, SkipReason> decorator_for(const KnownSetting& setting, const lua::Literal& literal) {
  switch (setting.control) {
    case Control::Slider: {
      if (literal.kind != lua::LiteralKind::Number) return std::unexpected(SkipReason::WrongType);
      const std::optional<double> number = text::parse_decimal_f64(literal.value);
      if (!number || !std::isfinite(*number) || *number < 0) return std::unexpected(SkipReason::Unwritable);
      if (setting.integer) {
        // Lua reads only plain digits as an integer; WezTerm refuses 80.0.
        if (literal.value.find_first_not_of("0123456789") != std::string::npos) {
          return std::unexpected(SkipReason::WrongType);
        }
        std::int64_t whole = 0;
        const auto [end, ec] = std::from_chars(literal.value.data(), literal.value.data() + literal.value.size(), whole);
        if (ec != std::errc()) return std::unexpected(SkipReason::Unwritable);
      }
      const double min = std::min(setting.min, *number);
      const double max = std::max(setting.max, *number);
      std::string decorator = "-- @ui:slider(min=" + text::plain_number(min) + ", max=" + text::plain_number(max) +
                              ", step=" + text::plain_number(setting.step) + ", " + with_tooltip(setting) + ")";
      if (setting.integer) decorator += " type=int";
      return decorator;
    }
    case Control::Select: {
      if (literal.kind != lua::LiteralKind::String) return std::unexpected(SkipReason::WrongType);
      std::vector<std::string> options = split_options(setting.options);
      if (std::ranges::find(options, literal.value) == options.end()) {
        if (!literal.replaced && listable(literal.value)) {
          options.push_back(literal.value);
        } else if (!setting.allow_custom) {
          return std::unexpected(SkipReason::Unwritable);
        }
      }
      std::string decorator = "-- @ui:select(options=\"" + join(options) + "\", ";
      if (setting.allow_custom) decorator += "allow_custom=true, ";
      return decorator + with_tooltip(setting) + ") type=string";
    }
    case Control::ColorPicker:
      if (literal.kind != lua::LiteralKind::String) return std::unexpected(SkipReason::WrongType);
      if (!is_hex_colour(literal.value)) return std::unexpected(SkipReason::ColorNotation);
      return "-- @ui:color_picker(format=\"hex\", " + with_tooltip(setting) + ") type=color";
    case Control::Boolean:
      return std::unexpected(SkipReason::Boolean);
    case Control::None:
      break;
  }
  return std::unexpected(SkipReason::NoControl);
}

}  // namespace dialsmith_core::annotate::detail
