/*
 * Turns a parsed config entry into a widget. The entry's value text is converted to a WidgetValue
 * by the annotation's "type" parameter, the entry key becomes a widget id, and the global registry
 * builds the widget from both. WidgetBuilder collects the results keyed by id, so a later entry
 * whose key maps to the same id replaces the earlier widget. The registry must already hold the UI
 * type the annotation names, or creation fails.
 */
#include "dialsmith_core/widgets/factory.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::widgets::factory {

namespace {

// A signed 64-bit decimal integer: an optional "+" or "-", then one or more
// ASCII digits, nothing else.
std::optional<std::int64_t> parse_integer(std::string_view s) {
  // sign is 1 when a leading sign is present, so the digit check below starts after it.
  std::size_t sign = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
  // Rejects an empty string, a bare sign and any non-digit, so "-", "+-5", "1.5" and "1e3" all
  // fail here.
  if (s.size() == sign || s.find_first_not_of("0123456789", sign) != std::string_view::npos) return std::nullopt;
  if (s[0] == '+') s.remove_prefix(1);  // from_chars takes a minus sign only
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;  // beyond 64 bits
  return value;
}

// An expression such as wezterm.font("Fira Code") stays text for number types.
bool is_expression(std::string_view s) { return s.find('(') != std::string_view::npos && s.front() != '"'; }

DialsmithError cannot_parse(std::string_view s, std::string_view what) {
  // Builds the error "cannot parse '<s>' as <what>" for the parameter "value". s is the text after
  // trimming and literal truncation.
  return DialsmithError::invalid_parameter("value", "cannot parse '" + std::string(s) + "' as " + std::string(what));
}

// Replaces every occurrence of from, not just a prefix. from must be non-empty, since an empty
// match would never move start forward.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace

// The value is converted before the registry is called, so a bad value fails before any widget is
// made. Registry errors, such as an unregistered UI type, come back from create_widget.
Result<registry::WidgetBox> WidgetFactory::create_from_entry(const parser::ConfigEntry& entry) {
  Result<traits::WidgetValue> value = parse_config_value(entry.value, entry.annotation);
  if (!value) return fail(std::move(value).error());
  return registry::GLOBAL_REGISTRY().create_widget(generate_widget_id(entry.key), entry.key, entry.annotation,
                                                   std::move(*value));
}

// A string "type" parameter wins. A non-string one is ignored, and the type falls back to the
// registry's default for the UI kind, then to "float" when the registry declares none.
std::string WidgetFactory::value_type(const ast::Annotation& annotation) {
  if (const ast::ParamValue* given = annotation.params.find("type"); given != nullptr && given->as_string() != nullptr) {
    return *given->as_string();
  }
  const std::string_view declared =
      registry::GLOBAL_REGISTRY().default_value_type(ast::kind_name(annotation.ui_type));
  return declared.empty() ? std::string("float") : std::string(declared);
}

Result<traits::WidgetValue> WidgetFactory::parse_config_value(std::string_view value_text,
                                                              const ast::Annotation& annotation) {
  const std::string type = value_type(annotation);
  std::string_view s = text::trim(value_text);

  // A value that is one Lua literal is read from the literal alone: a
  // trailing separator and comment are not part of it (`13, -- points`), and
  // a string in any quote style is its decoded content.
  const std::expected<lua::Literal, std::string> literal = lua::read_literal(s);
  // Cutting s to the literal drops a trailing "," or comment for every type below, so "13 --
  // points" becomes "13".
  if (literal) s = s.substr(0, literal->length);
  // Any type name other than these six is a text type. The names are compared case-sensitively, so
  // "Int" is text.
  const bool text_type = type != "int" && type != "integer" && type != "float" && type != "number" && type != "bool" &&
                         type != "boolean";
  // Only text types take a string literal's decoded content. For number and boolean types the
  // literal keeps its quotes in s and fails: "'14'," as float reports ''14''.
  if (literal && text_type && literal->kind == lua::LiteralKind::String) {
    return traits::WidgetValue::string(literal->value);
  }

  if (type == "int" || type == "integer") {
    if (s.empty()) return fail(cannot_parse(s, "integer"));
    // "math.floor(2.5)" is kept as text rather than rejected.
    if (is_expression(s)) return traits::WidgetValue::string(std::string(s));
    std::optional<std::int64_t> integer = parse_integer(s);
    if (!integer) return fail(cannot_parse(s, "integer"));
    // The integer is stored as a double, which holds integers exactly only up to 2^53.
    return traits::WidgetValue::number(static_cast<double>(*integer));
  }
  if (type == "float" || type == "number") {
    if (!s.empty() && is_expression(s)) return traits::WidgetValue::string(std::string(s));
    std::optional<double> number = text::parse_decimal_f64(s);
    if (!number) return fail(cannot_parse(s, "number"));
    return traits::WidgetValue::number(*number);
  }
  if (type == "bool" || type == "boolean") {
    // The comparison ignores case, so "True" passes while "yes" and "TRUEx" fail.
    const std::string lower = text::to_lower(s);
    if (lower == "true") return traits::WidgetValue::boolean(true);
    if (lower == "false") return traits::WidgetValue::boolean(false);
    return fail(cannot_parse(s, "boolean"));
  }
  // Text that is not one Lua literal loses a single pair of outer double quotes. A lone "\"" is
  // kept as it is, since stripping needs at least two characters.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    return traits::WidgetValue::string(std::string(s.substr(1, s.size() - 2)));
  }
  return traits::WidgetValue::string(std::string(s));
}

std::string WidgetFactory::generate_widget_id(std::string_view key) {
  // Every "config." is replaced wherever it occurs, before dots and underscores become hyphens.
  // "config.colors.tab_bar" becomes "widget-colors.tab_bar", then "widget-colors-tab-bar".
  // Distinct keys can collide: "config.font_size" and "config.font.size" both give
  // "widget-font-size".
  std::string id = replace_all(key, "config.", "widget-");
  for (char& c : id) {
    if (c == '.' || c == '_') c = '-';
  }
  return id;
}

Result<std::string> WidgetBuilder::add_from_entry(const parser::ConfigEntry& entry) {
  Result<registry::WidgetBox> widget = WidgetFactory::create_from_entry(entry);
  if (!widget) return fail(std::move(widget).error());
  // The id is read from the created widget's config, not recomputed here.
  std::string id = (*widget)->config().id;
  // insert_or_assign replaces any widget with the same id. A failed creation has already returned
  // above, leaving the map untouched.
  widgets_.insert_or_assign(id, std::move(*widget));
  return id;
}

// Stops at the first failing entry and returns its error. Widgets already added stay, and the ids
// collected so far are discarded. On success the ids follow entry order and may repeat.
Result<std::vector<std::string>> WidgetBuilder::add_from_entries(std::span<const parser::ConfigEntry> entries) {
  std::vector<std::string> ids;
  ids.reserve(entries.size());
  for (const parser::ConfigEntry& entry : entries) {
    Result<std::string> id = add_from_entry(entry);
    if (!id) return fail(std::move(id).error());
    ids.push_back(std::move(*id));
  }
  return ids;
}

const traits::Widget* WidgetBuilder::get_widget(std::string_view id) const {
  const registry::WidgetBox* widget = widgets_.find(id);
  // Returns nullptr when no widget has the id.
  return widget == nullptr ? nullptr : widget->get();
}

std::vector<std::string> WidgetBuilder::widget_ids() const { return widgets_.keys(); }

}  // namespace dialsmith_core::widgets::factory
