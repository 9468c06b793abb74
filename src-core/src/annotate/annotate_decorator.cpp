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

#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/model/color_schemes.h"
#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::annotate::detail {

namespace {

using model::SettingReference;
using model::SettingType;

bool is_hex_colour(std::string_view s) {
  return s.size() == 7 && s[0] == '#' &&
         std::ranges::all_of(s.substr(1), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A text a select can list as an option: the decorator quotes it, the widget
// splits at commas and trims each piece.
bool listable(std::string_view s) {
  return !s.empty() && s.find_first_of("\",") == std::string_view::npos && text::trim(s) == s;
}

// The description as a decorator string: strings in decorators have no
// escapes, so a double quote becomes a single one.
std::string tooltip(const SettingReference& setting) {
  std::string text(setting.description);
  std::ranges::replace(text, '"', '\'');
  return "tooltip=\"" + text + "\"";
}

std::string start(std::string_view kind) { return std::string(parser::DECORATOR_PREFIX) + std::string(kind); }

std::expected<Decorator, SkipReason> slider(const SettingReference& setting, const lua::Literal& literal) {
  if (literal.kind != lua::LiteralKind::Number) return std::unexpected(SkipReason::WrongType);
  const std::optional<double> number = text::parse_decimal_f64(literal.value);
  // The decorator language writes no sign, so a negative bound cannot be given.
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
  model::SliderRange range;
  if (setting.slider) {
    range = *setting.slider;
  } else {
    range.min = setting.hard_min.value_or(0);
    range.max = setting.hard_max.value_or(std::max(1.0, 2 * *number));
    range.step = setting.integer ? 1 : std::max(0.01, (range.max - range.min) / 100);
  }
  if (range.min < 0) range.min = 0;
  const double min = std::min(range.min, *number);
  const double max = std::max(range.max, *number);
  if (!(max > min) || !(range.step > 0)) return std::unexpected(SkipReason::NoControl);
  std::string decorator = start("slider(min=") + text::plain_number(min) + ", max=" + text::plain_number(max) +
                          ", step=" + text::plain_number(range.step) + ", " + tooltip(setting) + ")";
  if (setting.integer) decorator += " type=int";
  return Decorator{Control::Slider, std::move(decorator)};
}

// A select of the given options, the file's value among them.
std::expected<Decorator, SkipReason> select(const SettingReference& setting, const lua::Literal& literal,
                                            std::vector<std::string> options, bool allow_custom) {
  if (literal.kind != lua::LiteralKind::String) return std::unexpected(SkipReason::WrongType);
  if (std::ranges::find(options, literal.value) == options.end()) {
    if (!literal.replaced && listable(literal.value)) {
      options.push_back(literal.value);
    } else if (!allow_custom) {
      return std::unexpected(SkipReason::Unwritable);
    }
  }
  if (options.empty()) return std::unexpected(SkipReason::Unwritable);
  std::string joined;
  for (const std::string& option : options) {
    if (!joined.empty()) joined += ", ";
    joined += option;
  }
  std::string decorator = start("select(options=\"") + joined + "\", ";
  if (allow_custom) decorator += "allow_custom=true, ";
  return Decorator{Control::Select, decorator + tooltip(setting) + ") type=string"};
}

std::expected<Decorator, SkipReason> enumeration(const SettingReference& setting, const lua::Literal& literal) {
  std::vector<std::string> options;
  for (std::string_view value : setting.values) {
    if (!listable(value)) return std::unexpected(SkipReason::Unwritable);
    options.emplace_back(value);
  }
  return select(setting, literal, std::move(options), false);
}

std::expected<Decorator, SkipReason> color_scheme(const SettingReference& setting, const lua::Literal& literal) {
  if (literal.kind != lua::LiteralKind::String) return std::unexpected(SkipReason::WrongType);
  if (literal.replaced) return std::unexpected(SkipReason::Unwritable);
  std::string decorator = start("color_scheme(");
  // A name WezTerm does not ship (the user's own scheme, or a typo `check`
  // reports) stays choosable.
  if (model::find_color_scheme(literal.value) == nullptr) decorator += "allow_custom=true, ";
  return Decorator{Control::ColorScheme, decorator + tooltip(setting) + ") type=string"};
}

}  // namespace

// The widget reads a string literal as Lua decodes it, so escapes are fine;
// a string whose escapes make bytes outside UTF-8 is never listed as an
// option, since the option would not be the file's value.
std::expected<Decorator, SkipReason> decorator_for(const SettingReference& setting, const lua::Literal& literal) {
  switch (setting.type) {
    case SettingType::Boolean:
      if (literal.kind != lua::LiteralKind::Boolean) return std::unexpected(SkipReason::WrongType);
      return Decorator{Control::Toggle, start("toggle(") + tooltip(setting) + ") type=bool"};
    case SettingType::Integer:
    case SettingType::Number:
      return slider(setting, literal);
    case SettingType::Enum:
      if (literal.kind == lua::LiteralKind::Number) return std::unexpected(SkipReason::NoControl);
      return enumeration(setting, literal);
    case SettingType::Color:
      if (literal.kind != lua::LiteralKind::String) return std::unexpected(SkipReason::WrongType);
      if (!is_hex_colour(literal.value)) return std::unexpected(SkipReason::ColorNotation);
      return Decorator{Control::ColorPicker, start("color_picker(format=\"hex\", ") + tooltip(setting) + ") type=color"};
    case SettingType::String:
      if (setting.path == "color_scheme") return color_scheme(setting, literal);
      return select(setting, literal, {}, true);
    case SettingType::Other:
      // A size with units: a number is a number, "1cell" or "50%" is text.
      if (literal.kind == lua::LiteralKind::Number) return slider(setting, literal);
      return select(setting, literal, {}, true);
    case SettingType::Font:
      return std::unexpected(SkipReason::Expression);
    case SettingType::Table:
    case SettingType::Array:
    case SettingType::Function:
      return std::unexpected(SkipReason::Table);
  }
  return std::unexpected(SkipReason::NoControl);
}

Decorator font_decorator(const SettingReference& setting) {
  return Decorator{Control::Font, start("font(") + tooltip(setting) + ") type=string"};
}

}  // namespace dialsmith_core::annotate::detail
