// The annotation model: kinds, parameter access, validation and the two
// printed forms (JSON and the multi-line dump).
#include "dialsmith_core/decorator/ast.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "dialsmith_core/text/json_writer.h"
#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/text/quote.h"

namespace dialsmith_core::ast {

namespace {

// One row links a fixed kind to its decorator text and its dump name; Custom has no row.
struct FixedKind {
  UiType::Kind kind;
  std::string_view name;       // decorator text and kind name
  std::string_view dump_name;  // the name in the dump form
};

// kind_of, kind_name, find_fixed and dump_kind all search this table linearly, so a kind left out
// of it is read from text as Custom and printed by the custom-text path.
constexpr std::array<FixedKind, 9> kFixedKinds{{
    {UiType::Kind::Slider, "slider", "Slider"},
    {UiType::Kind::IntSlider, "int_slider", "IntSlider"},
    {UiType::Kind::Numerical, "numerical", "Numerical"},
    {UiType::Kind::Text, "text", "Text"},
    {UiType::Kind::Select, "select", "Select"},
    {UiType::Kind::ThemeSelect, "theme_select", "ThemeSelect"},
    {UiType::Kind::ColorPicker, "color_picker", "ColorPicker"},
    {UiType::Kind::ColorScheme, "color_scheme", "ColorScheme"},
    {UiType::Kind::TablePath, "table_path", "TablePath"},
}};

// Returns null for Kind::Custom, which callers use to switch to the custom-text form.
const FixedKind* find_fixed(UiType::Kind kind) {
  for (const FixedKind& fixed : kFixedKinds) {
    if (fixed.kind == kind) return &fixed;
  }
  return nullptr;
}

// One dump level is four spaces.
void new_line(std::string& out, std::size_t level) {
  out += '\n';
  // Level 2, for example, indents by 8 spaces.
  out.append(level * 4, ' ');
}

// Hands a long dump on in pieces: at the end of each list element or map
// entry, a buffer past the piece size goes to the sink and starts again.
struct Flush {
  // Held by reference, so a Flush must not outlive the function passed to dump.
  const std::function<void(std::string_view)>& sink;
  void operator()(std::string& out) const {
    // Checked only right after an element or entry closes with ',', so every piece handed on ends
    // at such a comma. A buffer under 65536 bytes is kept and goes out in the final write.
    if (out.size() >= 64 * 1024) {
      sink(out);
      out.clear();
    }
  }
};

// Declared ahead because values, lists and maps recurse into one another.
void dump_value(std::string& out, const ParamValue& value, std::size_t level, const Flush* flush);

void dump_map(std::string& out, const ParamMap& map, std::size_t level, const Flush* flush) {
  // An empty map prints "{}" on the current line, with no inner line breaks.
  if (map.empty()) {
    out += "{}";
    return;
  }
  out += '{';
  for (std::size_t i = 0; i < map.size(); ++i) {
    new_line(out, level + 1);
    text::append_debug_quoted(out, map.key_at(i));
    out += ": ";
    dump_value(out, map.value_at(i), level + 1, flush);
    // Every entry ends with a comma, the last one included.
    out += ',';
    // A null flush keeps the whole dump in one string.
    if (flush != nullptr) (*flush)(out);
  }
  new_line(out, level);
  out += '}';
}

void dump_list(std::string& out, const ParamList& list, std::size_t level, const Flush* flush) {
  if (list.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  for (const ParamValue& element : list) {
    new_line(out, level + 1);
    dump_value(out, element, level + 1, flush);
    out += ',';
    if (flush != nullptr) (*flush)(out);
  }
  new_line(out, level);
  out += ']';
}

// `Variant(` + payload one level in + `,` + `)` back at `level`.
void dump_value(std::string& out, const ParamValue& value, std::size_t level, const Flush* flush) {
  static constexpr std::array<std::string_view, 5> kVariantNames{"String", "Number", "Boolean", "List",
                                                                 "Object"};
  // The name is picked by the variant's index, so this array's order must follow the alternatives
  // of ParamValue.value: String, Number, Boolean, List, Object.
  out += kVariantNames[value.value.index()];
  out += '(';
  new_line(out, level + 1);
  // The payload sits one level below the variant name, and list or map contents one level further.
  // At level 0, for example, a list's "[" is indented 4 spaces and its elements 8.
  if (const auto* s = value.as_string()) {
    text::append_debug_quoted(out, *s);
  } else if (const auto* n = value.as_number()) {
    out += text::debug_number(*n);
  } else if (const auto* b = value.as_boolean()) {
    out += *b ? "true" : "false";
  } else if (const auto* list = value.as_list()) {
    dump_list(out, *list, level + 1, flush);
  } else if (const auto* map = value.as_object()) {
    dump_map(out, *map, level + 1, flush);
  }
  out += ',';
  new_line(out, level);
  out += ')';
}

void dump_kind(std::string& out, const UiType& ui_type, std::size_t level) {
  // A fixed kind prints as its bare dump name; only Custom wraps its text.
  if (const FixedKind* fixed = find_fixed(ui_type.kind())) {
    out += fixed->dump_name;
    return;
  }
  out += "Custom(";
  new_line(out, level + 1);
  text::append_debug_quoted(out, ui_type.custom_text());
  out += ',';
  new_line(out, level);
  out += ')';
}

void write_json_map(json::JsonWriter& writer, const ParamMap& map) {
  writer.begin_object();
  // Keys are written in the map's index order, not sorted.
  for (std::size_t i = 0; i < map.size(); ++i) {
    writer.key(map.key_at(i));
    write_json(writer, map.value_at(i));
  }
  writer.end_object();
}

}  // namespace

UiType::Kind UiType::kind_of(std::string_view text) {
  for (const FixedKind& fixed : kFixedKinds) {
    // Comparison is exact, so a change of case or a surrounding blank makes the text Custom.
    if (fixed.name == text) return fixed.kind;
  }
  return Kind::Custom;
}

UiType UiType::from(std::string_view text) {
  const Kind kind = kind_of(text);
  // Custom keeps the original text, so kind_name can return it unchanged.
  return kind == Kind::Custom ? custom(std::string(text)) : UiType(kind);
}

std::string_view kind_name(const UiType& ui_type) {
  if (const FixedKind* fixed = find_fixed(ui_type.kind())) return fixed->name;
  return ui_type.custom_text();
}

std::string Annotation::get_param_as_string(std::string_view key, std::string_view default_value) const {
  if (const ParamValue* value = params.find(key)) {
    // A present key whose value is not a string falls back to the default, the same as an absent
    // key.
    if (const std::string* s = value->as_string()) return *s;
  }
  return std::string(default_value);
}

Result<void> Annotation::validate() const {
  // Only the presence of names is checked; the values' types never reach validate_parameters.
  return validate_parameters(ui_type.kind(), [this](std::string_view name) { return params.contains(name); });
}

void write_json(json::JsonWriter& writer, const Annotation& annotation) {
  writer.begin_object();
  writer.key("ui_type");
  // A custom kind becomes {"custom": text}; a fixed kind becomes its decorator text as a plain
  // string.
  if (annotation.ui_type.kind() == UiType::Kind::Custom) {
    writer.begin_object();
    writer.key("custom");
    writer.string(annotation.ui_type.custom_text());
    writer.end_object();
  } else {
    writer.string(kind_name(annotation.ui_type));
  }
  writer.key("params");
  write_json_map(writer, annotation.params);
  writer.end_object();
}

void write_json(json::JsonWriter& writer, const ParamValue& value) {
  if (const auto* s = value.as_string()) {
    writer.string(*s);
  } else if (const auto* n = value.as_number()) {
    writer.number(*n);  // non-finite numbers become null
  } else if (const auto* b = value.as_boolean()) {
    writer.boolean(*b);
  } else if (const auto* list = value.as_list()) {
    writer.begin_array();
    // Elements recurse, so the output nests as deeply as the value does.
    for (const ParamValue& element : *list) write_json(writer, element);
    writer.end_array();
  } else if (const auto* map = value.as_object()) {
    write_json_map(writer, *map);
  }
}

namespace {

void dump_annotation(std::string& out, const Annotation& annotation, const Flush* flush) {
  out += "Annotation {";
  // Fields sit at level 1, and params is passed level 1, so its entries are indented to level 2.
  new_line(out, 1);
  out += "ui_type: ";
  dump_kind(out, annotation.ui_type, 1);
  out += ',';
  new_line(out, 1);
  out += "params: ";
  dump_map(out, annotation.params, 1, flush);
  out += ',';
  new_line(out, 0);
  out += '}';
}

}  // namespace

std::string dump(const Annotation& annotation) {
  std::string out;
  // With a null flush the dump is built as one string and never split.
  dump_annotation(out, annotation, nullptr);
  return out;
}

void dump(const Annotation& annotation, const std::function<void(std::string_view)>& write) {
  std::string out;
  const Flush flush{write};
  dump_annotation(out, annotation, &flush);
  // Sends whatever remains after the last flush; for a small annotation this is the only call and
  // carries the whole dump.
  write(out);
}

std::string dump(const ParamValue& value) {
  std::string out;
  // Starts at level 0, so the payload is indented by four spaces.
  dump_value(out, value, 0, nullptr);
  return out;
}

}  // namespace dialsmith_core::ast
