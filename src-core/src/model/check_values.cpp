// The value rules of the whole-file check (contract in check_values.h). Each
// rule follows how WezTerm converts a Lua value into its configuration: an
// integer field refuses a Lua float (80.0 included), enums match their names
// exactly, case and all, and colours go through its colour parser.
#include "check_values.h"

#include <algorithm>
#include <cctype>

#include "dialsmith_core/model/color_text.h"
#include "dialsmith_core/text/numbers.h"
#include "name_suggestions.h"

namespace dialsmith_core::model::detail {
namespace {

// A name in single quotes, as the messages show names. (Built by appending:
// "'" + std::string(...) trips a false -Wrestrict of GCC 12 at -O2.)
std::string quote(std::string_view name) {
  std::string out;
  // Two more bytes for the quotes, so the appends below never reallocate.
  out.reserve(name.size() + 2);
  out += '\'';
  out += name;
  out += '\'';
  return out;
}

// Names the Lua kind of the written literal for wrong_type messages; a kind outside the three
// cases falls through to an empty word.
std::string_view kind_words(lua::LiteralKind kind) {
  switch (kind) {
    case lua::LiteralKind::Number:
      return "the number";
    case lua::LiteralKind::String:
      return "the string";
    case lua::LiteralKind::Boolean:
      return "the boolean";
  }
  return "";
}

// What a type takes, as the end of "<path> takes ...".
std::string_view wanted(const SettingReference& ref) {
  switch (ref.type) {
    case SettingType::Boolean:
      return "true or false";
    case SettingType::Integer:
      return "a whole number";
    case SettingType::Number:
      // A Number field marked integer is worded like an Integer field, matching number_problem,
      // which refuses floats for both.
      return ref.integer ? "a whole number" : "a number";
    case SettingType::String:
      return "a string";
    case SettingType::Enum:
      return "one of its names, as a string";
    case SettingType::Color:
      return "a colour, as a string";
    case SettingType::Table:
      return "a table";
    case SettingType::Array:
      return "a list, written as a table";
    case SettingType::Other:
      // Other is read as a number or a size by size_problem, hence this wording.
      return "a number or a size such as \"1cell\"";
    case SettingType::Font:
    case SettingType::Function:
      // Empty because value_problem returns before any check for Font and Function, so these words
      // are never shown.
      return "";
  }
  return "";
}

// Builds "<path> takes <wanted>, not the <kind> <written>", with `written` kept as typed, quotes
// or brackets included: enable_tab_bar = 1 gives "enable_tab_bar takes true or false, not the
// number 1".
ValueProblem wrong_type(const SettingReference& ref, const lua::Literal& literal, std::string_view written) {
  return {"wrong_type", std::string(ref.path) + " takes " + std::string(wanted(ref)) + ", not " +
                            std::string(kind_words(literal.kind)) + " " + std::string(written)};
}

// An enum also takes a boolean when its shape text contains "true" anywhere, found by a plain
// substring search.
bool accepts_boolean(const SettingReference& ref) {
  return ref.type == SettingType::Boolean ||
         (ref.type == SettingType::Enum && ref.shape.find("true") != std::string_view::npos);
}

// Strips only spaces and tabs, not other whitespace, from both ends.
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "a, b, c", or "a, b or c" with `last` " or ".
std::string one_of(std::span<const std::string_view> values, std::string_view last = ", ") {
  // A single value gets no separator; `last` is used only before the final value.
  std::string listed;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) listed += i + 1 == values.size() ? last : ", ";
    listed += values[i];
  }
  return listed;
}

// A value that must be one of the names of `ref`, or flags joined with "|".
std::optional<ValueProblem> name_problem(const SettingReference& ref, const std::string& value,
                                         std::string_view written, ValueSuggestions& suggestions) {
  // A setting with flags takes any mix joined by "|". Each piece, trimmed of blanks, must be one
  // of the flags, and the first piece that is not gives the finding; an empty piece counts too, so
  // "TITLE|" fails on the empty piece after the bar.
  if (!ref.flags.empty()) {
    // An all-blank value is accepted here, before splitting could report it as an empty flag.
    if (trim_blanks(value).empty()) return std::nullopt;
    std::string_view rest = value;
    while (true) {
      // With no bar left, find gives npos, substr takes the whole rest, and the loop ends after
      // this piece.
      const std::size_t bar = rest.find('|');
      const std::string_view flag = trim_blanks(rest.substr(0, bar));
      if (std::ranges::find(ref.flags, flag) == ref.flags.end()) {
        const std::string quoted = flag.empty() ? std::string("an empty flag") : quote(flag);
        // The suggestions are cached under path and flag, so the same bad flag repeated across the
        // file is measured only once.
        return ValueProblem{"enum_value", std::string(written) + " is not a valid " + std::string(ref.path) + ": " +
                                              quoted + " is not one of its flags" +
                                              did_you_mean(suggestions.nearest(ref.path, flag, ref.flags))};
      }
      if (bar == std::string_view::npos) return std::nullopt;
      rest.remove_prefix(bar + 1);
    }
  }
  // Only an enum with listed values is judged by name; a String setting without flags passes any
  // text.
  if (ref.type != SettingType::Enum || ref.values.empty()) return std::nullopt;
  // An exact, case-sensitive match: "blinkingbar" is refused although "BlinkingBar" is a value.
  if (std::ranges::find(ref.values, std::string_view(value)) != ref.values.end()) return std::nullopt;
  const std::vector<std::string_view>& near = suggestions.nearest(ref.path, value, ref.values);
  std::string message = std::string(written) + " is not a value of " + std::string(ref.path);
  // Suggestions come first; when none is near, the full list is shown only if it has at most eight
  // names, as with exit_behavior's three.
  if (!near.empty()) {
    message += did_you_mean(near);
  } else if (ref.values.size() <= 8) {
    message += " (" + one_of(ref.values) + ")";
  }
  return ValueProblem{"enum_value", std::move(message)};
}

std::optional<ValueProblem> number_problem(const SettingReference& ref, std::string_view text) {
  // Text the decimal parser cannot read, such as a hexadecimal numeral, gives no finding.
  const std::optional<double> number = text::parse_decimal_f64(text);
  if (!number) return std::nullopt;
  // Lua reads a numeral with a point or an exponent as a float, and WezTerm
  // refuses a float for an integer field, even a whole one.
  const bool is_float = text.find_first_of(".eE") != std::string_view::npos;
  // Any '.', 'e' or 'E' marks a float, so both "80.0" and "1e4" are refused for an integer field.
  if ((ref.integer || ref.type == SettingType::Integer) && is_float) {
    // A float is whole when the round trip through long long gives it back unchanged: 80.0
    // suggests writing 80 and 1e4 suggests 10000, while 80.5 gets the plain message.
    if (*number == static_cast<double>(static_cast<long long>(*number))) {
      return ValueProblem{"integer", std::string(ref.path) + " takes a whole number: " + std::string(text) +
                                         " is a float in Lua; write " + text::config_number(*number)};
    }
    return ValueProblem{"integer", std::string(ref.path) + " takes a whole number, not " + std::string(text)};
  }
  // Only the hard bounds refuse a number, and the minimum is tested first: -0.5 against a minimum
  // of 0 gives "is at least 0, not -0.5".
  if (ref.hard_min && *number < *ref.hard_min) {
    return ValueProblem{"out_of_range", std::string(ref.path) + " is at least " + text::plain_number(*ref.hard_min) +
                                            ", not " + std::string(text)};
  }
  if (ref.hard_max && *number > *ref.hard_max) {
    return ValueProblem{"out_of_range", std::string(ref.path) + " is at most " + text::plain_number(*ref.hard_max) +
                                            ", not " + std::string(text)};
  }
  return std::nullopt;
}

// "2px", "0.5cell", "50%": a number and one of the units the setting takes.
std::optional<ValueProblem> size_problem(const SettingReference& ref, const std::string& value,
                                         std::string_view written) {
  // With no units listed, any string passes.
  if (ref.units.empty()) return std::nullopt;
  const std::string_view trimmed = trim_blanks(value);
  for (std::string_view unit : ref.units) {
    // The unit must be a proper suffix with a readable number before it, blanks allowed between
    // them: "0.5cell" passes, while "cell" alone and "2em" do not.
    if (trimmed.size() > unit.size() && trimmed.ends_with(unit) &&
        text::parse_decimal_f64(trim_blanks(trimmed.substr(0, trimmed.size() - unit.size())))) {
      return std::nullopt;
    }
  }
  return ValueProblem{"unit", std::string(ref.path) + " takes a number or a size in " + one_of(ref.units, " or ") +
                                  " (\"1cell\", \"2px\"), not " + std::string(written)};
}

std::optional<ValueProblem> color_problem(const std::string& value, std::string_view written) {
  // wezterm_reads_color decides; the rgba hint is added only when rgba_for_hex_with_alpha can turn
  // the text into an rgba form.
  if (wezterm_reads_color(value)) return std::nullopt;
  std::string message = "WezTerm cannot read " + std::string(written) + " as a colour";
  if (std::optional<std::string> rgba = rgba_for_hex_with_alpha(value)) {
    message += ": it refuses #rrggbbaa; write \"" + *rgba + "\"";
  }
  return ValueProblem{"color", std::move(message)};
}

template <typename Names>
std::string did_you_mean_of(const Names& names) {
  // No names gives an empty string, so callers can append the result without testing for
  // suggestions first.
  if (names.empty()) return {};
  std::string out = "; did you mean ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Joined like one_of, but each name is quoted: one name gives "; did you mean 'a'?", three
    // give "'a', 'b' or 'c'".
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += quote(names[i]);
  }
  return out + "?";
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // Compares byte by byte through std::tolower, cast to unsigned char so that bytes above 127 stay
  // valid input; strings of different lengths are never equal.
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

template <typename Names>
void keep_case_match(std::string_view name, Names& names) {
  // Names come nearest first, so when the first differs only in case it is taken to be the meant
  // name and the others are dropped: "Font_Size" keeps only "font_size".
  if (!names.empty() && equal_ignoring_case(name, names.front())) names.resize(1);
}

}  // namespace

void keep_exact_case_match(std::string_view name, std::vector<std::string>& names) { keep_case_match(name, names); }
void keep_exact_case_match(std::string_view name, std::vector<std::string_view>& names) { keep_case_match(name, names); }

const std::vector<std::string_view>& ValueSuggestions::nearest(std::string_view path, std::string_view value,
                                                               std::span<const std::string_view> names) {
  // Caches the nearest names per setting path and value, so a value repeated across the file pays
  // for the distance search once.
  std::string key(path);
  // The unit-separator byte between path and value keeps "ab" with "c" apart from "a" with "bc".
  key += '\x1f';
  key += value;
  auto [cached, fresh] = cache_.try_emplace(std::move(key));
  if (fresh) {
    // The returned reference stays valid as the cache grows, because unordered_map does not move
    // its elements when it rehashes.
    cached->second = nearest_names(value, names, 3);
    keep_exact_case_match(value, cached->second);
  }
  return cached->second;
}

std::string did_you_mean(std::span<const std::string_view> names) { return did_you_mean_of(names); }
std::string did_you_mean(std::span<const std::string> names) { return did_you_mean_of(names); }

// Checks run in a fixed order: skipped types, then boolean literals, then types no non-boolean
// literal can fill, then numbers, then strings by type. The first check that applies decides, so
// an assignment gets at most one problem.
std::optional<ValueProblem> value_problem(const SettingReference& ref, const lua::Literal& literal,
                                          std::string_view written, ValueSuggestions& suggestions) {
  if (ref.type == SettingType::Font || ref.type == SettingType::Function) return std::nullopt;
  if (literal.kind == lua::LiteralKind::Boolean) {
    if (accepts_boolean(ref)) return std::nullopt;
    return wrong_type(ref, literal, written);
  }
  // No number or string can fill these, so any literal other than a boolean is the wrong type
  // here.
  if (ref.type == SettingType::Boolean || ref.type == SettingType::Table || ref.type == SettingType::Array) {
    return wrong_type(ref, literal, written);
  }
  const bool numeric = ref.type == SettingType::Integer || ref.type == SettingType::Number;
  if (literal.kind == lua::LiteralKind::Number) {
    // Other takes a bare number as well as a size string, so a number for it still goes through
    // the integer and limit checks.
    if (numeric || ref.type == SettingType::Other) return number_problem(ref, literal.value);
    return wrong_type(ref, literal, written);
  }
  // A string.
  if (numeric) return wrong_type(ref, literal, written);
  if (literal.replaced) return std::nullopt;  // not the bytes WezTerm reads
  switch (ref.type) {
    case SettingType::Enum:
    case SettingType::String:
      return name_problem(ref, literal.value, written, suggestions);
    case SettingType::Color:
      return color_problem(literal.value, written);
    case SettingType::Other:
      return size_problem(ref, literal.value, written);
    default:
      return std::nullopt;
  }
}

}  // namespace dialsmith_core::model::detail
