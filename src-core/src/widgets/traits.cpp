// The widget contract: value forms and equality of WidgetValue, and the
// common configuration every widget builds from its annotation.
#include "dialsmith_core/widgets/traits.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/quote.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::widgets::traits {

namespace {

// Separator between the humanized segments of a label: space, U+203A, space.
constexpr std::string_view LABEL_SEPARATOR = " \u203A ";

// Writes `count` items through `write_item(i)`, separated by ", ".
template <typename F>
void append_joined(std::string& out, std::size_t count, F write_item) {
  // Puts the separator before every item but the first; a count of zero writes nothing.
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    write_item(i);
  }
}

// Writes a value in config-file form. Strings and colour texts go between double quotes as they
// are, numbers go through config_number, and booleans become true or false. Lists become [a, b],
// and maps become {key: value} with bare keys. For example, a list of true and "x" gives [true,
// "x"].
void append_config_string(std::string& out, const WidgetValue& value) {
  std::visit(
      [&out](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::string>) {
          out += '"';
          out += payload;
          out += '"';
        } else if constexpr (std::is_same_v<T, ColorText>) {
          out += '"';
          out += payload.text;
          out += '"';
        } else if constexpr (std::is_same_v<T, double>) {
          out += text::config_number(payload);
        } else if constexpr (std::is_same_v<T, bool>) {
          out += payload ? "true" : "false";
        } else if constexpr (std::is_same_v<T, WidgetList>) {
          out += '[';
          append_joined(out, payload.size(), [&](std::size_t i) { append_config_string(out, payload[i]); });
          out += ']';
        } else {
          // Every other alternative is handled above; if the variant gains a new alternative, this
          // assertion makes it a compile error here.
          static_assert(std::is_same_v<T, WidgetMap>);
          out += '{';
          append_joined(out, payload.size(), [&](std::size_t i) {
            out += payload.key_at(i);
            out += ": ";
            append_config_string(out, payload.value_at(i));
          });
          out += '}';
        }
      },
      value.value);
}

// Writes a tagged form such as String("a") or List([Boolean(true)]). Each branch opens its tag,
// and the single closing parenthesis after the visit ends them all. Map keys are quoted, unlike in
// config form.
void append_diagnostic(std::string& out, const WidgetValue& value) {
  std::visit(
      [&out](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::string>) {
          out += "String(";
          text::append_debug_quoted(out, payload);
        } else if constexpr (std::is_same_v<T, ColorText>) {
          out += "Color(";
          text::append_debug_quoted(out, payload.text);
        } else if constexpr (std::is_same_v<T, double>) {
          out += "Number(";
          out += text::debug_number(payload);
        } else if constexpr (std::is_same_v<T, bool>) {
          out += "Boolean(";
          out += payload ? "true" : "false";
        } else if constexpr (std::is_same_v<T, WidgetList>) {
          out += "List([";
          append_joined(out, payload.size(), [&](std::size_t i) { append_diagnostic(out, payload[i]); });
          out += ']';
        } else {
          static_assert(std::is_same_v<T, WidgetMap>);
          out += "Object({";
          append_joined(out, payload.size(), [&](std::size_t i) {
            text::append_debug_quoted(out, payload.key_at(i));
            out += ": ";
            append_diagnostic(out, payload.value_at(i));
          });
          out += '}';
        }
      },
      value.value);
  out += ')';
}

// Keys are matched by lookup, not position, so two maps with the same entries in a different
// insertion order are equal.
bool objects_equal(const WidgetMap& a, const WidgetMap& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const WidgetValue* other = b.find(a.key_at(i));
    if (other == nullptr || !(a.value_at(i) == *other)) return false;
  }
  return true;
}

// The label of a key: its dot-separated segments after the first, humanized
// and joined; a key without a dot is its own label.
std::string label_from_key(std::string_view key) {
  // "config.font_size" gives "Font Size", and "config.ui.font_size" gives "Ui › Font Size". The
  // first segment is always dropped. A key without a dot is returned unchanged, not humanized.
  std::size_t dot = key.find('.');
  if (dot == std::string_view::npos) return std::string(key);
  std::string label;
  std::string_view rest = key.substr(dot + 1);
  bool first = true;
  while (true) {
    std::size_t next = rest.find('.');
    if (!first) label += LABEL_SEPARATOR;
    first = false;
    label += WidgetConfig::humanize_key(rest.substr(0, next));
    if (next == std::string_view::npos) break;
    rest = rest.substr(next + 1);
  }
  return label;
}

std::string humanize_piece(std::string_view piece) {
  // The first code point's byte length is used, so a multi-byte first letter is uppercased whole.
  // Callers pass only non-empty pieces.
  std::size_t first_length = text::decode_utf8(piece, 0).length;
  std::string out = text::to_upper(piece.substr(0, first_length));
  out += text::to_lower(piece.substr(first_length));
  return out;
}

}  // namespace

bool operator==(const WidgetValue& a, const WidgetValue& b) {
  // Different alternatives are never equal, so Number(1) is not Boolean(true). Matching indexes
  // also make the std::get below safe.
  if (a.value.index() != b.value.index()) return false;
  return std::visit(
      [&b](const auto& left) -> bool {
        using T = std::decay_t<decltype(left)>;
        const T& right = std::get<T>(b.value);
        if constexpr (std::is_same_v<T, ColorText>) {
          // Colours compare by text alone.
          return left.text == right.text;
        } else if constexpr (std::is_same_v<T, WidgetMap>) {
          return objects_equal(left, right);
        } else {
          // Strings byte for byte, doubles under IEEE rules (NaN never equal,
          // 0.0 == -0.0), lists element by element through this operator.
          return left == right;
        }
      },
      a.value);
}

std::string WidgetValue::to_config_string() const {
  std::string out;
  append_config_string(out, *this);
  return out;
}

std::string WidgetValue::diagnostic() const {
  std::string out;
  append_diagnostic(out, *this);
  return out;
}

WidgetConfig WidgetConfig::from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                           WidgetValue value) {
  WidgetConfig config;
  // The label is taken from key before key is moved into the config; reversing these steps would
  // build it from a moved-from string.
  config.label = label_from_key(key);
  if (const ast::ParamValue* tooltip = annotation.params.find("tooltip")) {
    // A tooltip is taken only when it is a string, and enabled only when it is a boolean; other
    // types leave the defaults.
    if (const std::string* text = tooltip->as_string()) config.tooltip = *text;
  }
  if (const ast::ParamValue* enabled = annotation.params.find("enabled")) {
    if (const bool* flag = enabled->as_boolean()) config.enabled = *flag;
  }
  // All parameters are copied, including tooltip and enabled, so widgets can read any of them
  // later.
  config.params = annotation.params;
  config.id = std::move(id);
  config.key = std::move(key);
  config.current_value = std::move(value);
  return config;
}

std::string WidgetConfig::humanize_key(std::string_view part) {
  // Keys come from decoded file text; a stray invalid byte is shown as U+FFFD
  // rather than handed to the case mapping, which needs well-formed UTF-8.
  std::string repaired;
  if (!text::is_valid_utf8(part)) {
    repaired = text::to_utf8_lossy(part);
    part = repaired;
  }
  std::string out;
  // Splits on underscores and humanizes each piece. "FONT_size" gives "Font Size". Empty pieces
  // add nothing but still give a space, so "x_" gives "X ".
  while (true) {
    std::size_t underscore = part.find('_');
    std::string_view piece = part.substr(0, underscore);
    if (!piece.empty()) out += humanize_piece(piece);
    if (underscore == std::string_view::npos) break;
    out += ' ';
    part = part.substr(underscore + 1);
  }
  return out;
}

std::string WidgetConfig::get_param_as_string(std::string_view name, std::string_view default_value) const {
  // A missing parameter and a parameter that is not a string both yield a copy of default_value.
  if (const ast::ParamValue* param = params.find(name)) {
    if (const std::string* text = param->as_string()) return *text;
  }
  return std::string(default_value);
}

}  // namespace dialsmith_core::widgets::traits
