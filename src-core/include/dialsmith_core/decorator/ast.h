// The annotation model: the parsed form of one decorator comment.
//
// An `Annotation` is a widget kind (`UiType`) and the decorator's named
// parameters (`ParamValue`s, in decorator order). It has two printed forms: the
// JSON form (inside a ConfigEntry's JSON) and the multi-line dump form shown by
// the debug command.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/base/ordered_map.h"

namespace dialsmith_core::json {
class JsonWriter;
}

namespace dialsmith_core::ast {

// The widget kind named by a decorator: nine fixed kinds, or Custom with its text.
class UiType {
 public:
  enum class Kind {
    Slider,
    IntSlider,
    Numerical,
    Text,
    Select,
    ThemeSelect,
    ColorPicker,
    ColorScheme,
    TablePath,
    Custom,
  };

  // Exact, case-sensitive match of the nine decorator texts; anything else is Custom.
  static UiType from(std::string_view text);
  // The kind `from` gives, without keeping a Custom text.
  static Kind kind_of(std::string_view text);
  static UiType custom(std::string text) { return UiType(Kind::Custom, std::move(text)); }
  explicit UiType(Kind kind) : kind_(kind) {}

  Kind kind() const { return kind_; }
  // The held text of a Custom kind; empty for fixed kinds.
  const std::string& custom_text() const { return custom_; }

  friend bool operator==(const UiType&, const UiType&) = default;

 private:
  UiType(Kind kind, std::string custom) : kind_(kind), custom_(std::move(custom)) {}
  Kind kind_;
  std::string custom_;
};

// The kind name: "slider", "int_slider", ..., or the held text of Custom.
std::string_view kind_name(const UiType& ui_type);

struct ParamValue;
using ParamList = std::vector<ParamValue>;
using ParamMap = OrderedMap<ParamValue>;

// One parameter value. Alternatives in declaration order:
// String, Number, Boolean, List, Object.
struct ParamValue {
  using Variant = std::variant<std::string, double, bool, ParamList, ParamMap>;
  Variant value;

  ParamValue() = default;
  template <typename T>
    requires std::is_constructible_v<Variant, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, ParamValue>)
  ParamValue(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit by design
  ParamValue(const char* text) : value(std::string(text)) {}  // NOLINT

  bool is_string() const { return std::holds_alternative<std::string>(value); }
  bool is_number() const { return std::holds_alternative<double>(value); }
  bool is_boolean() const { return std::holds_alternative<bool>(value); }
  bool is_list() const { return std::holds_alternative<ParamList>(value); }
  bool is_object() const { return std::holds_alternative<ParamMap>(value); }

  const std::string* as_string() const { return std::get_if<std::string>(&value); }
  const double* as_number() const { return std::get_if<double>(&value); }
  const bool* as_boolean() const { return std::get_if<bool>(&value); }
  const ParamList* as_list() const { return std::get_if<ParamList>(&value); }
  const ParamMap* as_object() const { return std::get_if<ParamMap>(&value); }
};

struct Annotation {
  UiType ui_type{UiType::Kind::Custom};
  ParamMap params;

  // The parameter's text if it is a String; otherwise (absent or another
  // variant) a copy of `default_value`. Nothing is converted.
  std::string get_param_as_string(std::string_view key, std::string_view default_value) const;

  // Sliders need "min" and "max", selects "options"; every other kind passes.
  Result<void> validate() const;
};

// The check of `Annotation::validate` for a kind, given whether a parameter
// is present (`has_param(name)`), so a parse that builds no Annotation can
// make it too.
template <typename HasParam>
Result<void> validate_parameters(UiType::Kind kind, const HasParam& has_param) {
  switch (kind) {
    case UiType::Kind::Slider:
    case UiType::Kind::IntSlider:
      if (!has_param("min") || !has_param("max")) return fail(DialsmithError::missing_parameter("min/max for slider"));
      break;
    case UiType::Kind::Select:
    case UiType::Kind::ThemeSelect:
      if (!has_param("options")) return fail(DialsmithError::missing_parameter("options for select"));
      break;
    default:
      break;
  }
  return {};
}

// Writes the JSON form: {"ui_type": ..., "params": {...}}.
void write_json(json::JsonWriter& writer, const Annotation& annotation);
void write_json(json::JsonWriter& writer, const ParamValue& value);

// The multi-line dump form (four spaces per level), without a final line break.
std::string dump(const Annotation& annotation);
// The same text handed to `write` in pieces, so a dump longer than the
// decorator many times over is never held whole.
void dump(const Annotation& annotation, const std::function<void(std::string_view)>& write);
std::string dump(const ParamValue& value);

}  // namespace dialsmith_core::ast
