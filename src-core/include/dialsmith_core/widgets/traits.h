// The widget contract: the value a widget holds (`WidgetValue`), the common
// configuration of every widget (`WidgetConfig`), the `Widget` interface every
// kind implements, and the construction contract `WidgetFromAnnotation`
// through which the registry creates widgets.
//
// A Widget holds one value of one annotated setting. What its operations
// guarantee, and what the write path (edit/edit.h) relies on:
//   - Construction (`from_annotation`) checks the parameters and the starting
//     value; a widget that exists holds a value it accepts.
//   - `validate_value(v)` says whether `v` is acceptable and, if not, why, in
//     a sentence meant for the user (an InvalidParameter error whose detail is
//     "value 40 is outside range [8, 32]"). It never changes the widget.
//   - `set_value(v)` is check-then-store: a value it refuses leaves the widget
//     as it was. It may adjust an accepted value (a slider snaps to its step,
//     clamps to its bounds, rounds to a whole number); `get_value()` afterwards
//     is the value actually held.
//   - `get_value()` is the value held now; `config().current_value` is the
//     same value.
//   - `has_changed()` is whether that value differs (WidgetValue equality) from
//     the one the widget was built with; `reset()` goes back to it.
//   - `render_data()` describes the widget for a front end: one entry keyed by
//     the kind name; it reflects the value held now and changes nothing.
//   - Thread safety: none. A widget is used by one thread at a time; callers
//     that share one must lock around it. Different widgets are independent.
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/base/error.h"
#include "dialsmith_core/base/ordered_map.h"

namespace dialsmith_core::widgets::traits {

struct WidgetValue;
using WidgetList = std::vector<WidgetValue>;
using WidgetMap = OrderedMap<WidgetValue>;

// A colour notation held as text; a separate alternative from a plain String.
struct ColorText {
  std::string text;
};

// A widget's value. Alternatives in declaration order:
// String, Number, Boolean, Color, List, Object.
struct WidgetValue {
  using Variant = std::variant<std::string, double, bool, ColorText, WidgetList, WidgetMap>;
  Variant value;

  WidgetValue() = default;
  explicit WidgetValue(Variant v) : value(std::move(v)) {}
  static WidgetValue string(std::string text) { return WidgetValue{Variant(std::in_place_index<0>, std::move(text))}; }
  static WidgetValue number(double number) { return WidgetValue{Variant(std::in_place_index<1>, number)}; }
  static WidgetValue boolean(bool flag) { return WidgetValue{Variant(std::in_place_index<2>, flag)}; }
  static WidgetValue color(std::string text) { return WidgetValue{Variant(std::in_place_index<3>, ColorText{std::move(text)})}; }
  static WidgetValue list(WidgetList items) { return WidgetValue{Variant(std::in_place_index<4>, std::move(items))}; }
  static WidgetValue object(WidgetMap entries) { return WidgetValue{Variant(std::in_place_index<5>, std::move(entries))}; }

  bool is_string() const { return value.index() == 0; }
  bool is_number() const { return value.index() == 1; }
  bool is_boolean() const { return value.index() == 2; }
  bool is_color() const { return value.index() == 3; }
  bool is_list() const { return value.index() == 4; }
  bool is_object() const { return value.index() == 5; }

  // The text of a String (not of a Color); nullptr otherwise.
  const std::string* as_string() const { return std::get_if<0>(&value); }
  const double* as_number() const { return std::get_if<1>(&value); }
  const bool* as_boolean() const { return std::get_if<2>(&value); }

  // Writes the value back as configuration-file text: strings and colours in
  // double quotes (nothing escaped), numbers without ".0" when whole, lists
  // as [a, b], objects as {key: value}.
  std::string to_config_string() const;

  // The diagnostic form: Number(14.0), String("a"), List([...]), Object({...}).
  std::string diagnostic() const;

  // Same variant and equal payload; NaN never equals, 0.0 equals -0.0.
  friend bool operator==(const WidgetValue& a, const WidgetValue& b);
};

// Render data: one entry keyed by the kind name, whose value is the kind's
// render record as a JSON object (keys sorted).
using RenderData = std::unordered_map<std::string, nlohmann::json>;

struct WidgetConfig {
  std::string id;
  std::string key;
  std::string label;
  std::optional<std::string> tooltip;
  WidgetValue current_value;
  ast::ParamMap params;
  bool enabled = true;

  static WidgetConfig from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                      WidgetValue value);

  // "font_size" -> "Font Size"; pieces split at "_", empty pieces kept.
  static std::string humanize_key(std::string_view part);

  // The parameter's text if it is a String, otherwise `default_value`.
  std::string get_param_as_string(std::string_view name, std::string_view default_value) const;
};

class Widget {
 public:
  virtual ~Widget() = default;

  virtual const WidgetConfig& config() const = 0;
  virtual const WidgetValue& get_value() const = 0;
  virtual Result<void> set_value(WidgetValue value) = 0;
  virtual Result<void> validate_value(const WidgetValue& value) const = 0;
  virtual std::string to_config_string() const { return get_value().to_config_string(); }
  virtual bool has_changed() const = 0;
  virtual Result<void> reset() = 0;
  virtual RenderData render_data() const = 0;
};

// The class-level construction contract of a widget kind.
template <typename T>
concept WidgetFromAnnotation =
    std::derived_from<T, Widget> &&
    requires(std::string id, std::string key, const ast::Annotation& annotation, WidgetValue value) {
      { T::UI_TYPE } -> std::convertible_to<std::string_view>;
      { T::from_annotation(std::move(id), std::move(key), annotation, std::move(value)) }
          -> std::same_as<Result<T>>;
    };

}  // namespace dialsmith_core::widgets::traits
