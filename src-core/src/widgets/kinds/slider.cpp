/*
 * Builds and drives a numeric slider. from_annotation reads min and max as required numbers, step
 * with a default of 1, and the type text. new_ refuses bounds that are not ascending, a step that
 * is not positive, and a current value that is not a number or lies outside [min, max]. set_value
 * snaps input to the step grid anchored at min, clamps it and rounds it for integer sliders;
 * validate_value only checks kind and range.
 */
#include "dialsmith_core/widgets/kinds/slider.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "dialsmith_core/text/numbers.h"

namespace dialsmith_core::widgets::implementations::slider {

namespace {

constexpr std::string_view NOT_A_NUMBER = "slider requires numeric value";
constexpr std::string_view BOUNDS_REVERSED = "min value must be less than max value";
constexpr std::string_view STEP_NOT_POSITIVE = "step must be positive";

// A JSON number, or null for a value JSON cannot hold.
nlohmann::json json_double(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

// A number parameter, or `fallback` when it is absent or of another kind.
double number_param(const ast::Annotation& annotation, std::string_view name, double fallback) {
  if (const ast::ParamValue* param = annotation.params.find(name)) {
    if (const double* number = param->as_number()) return *number;
  }
  return fallback;
}

// Digits after the decimal point in the plain text of `step` (0.05 -> 2).
std::uint64_t step_precision(double step) {
  std::string text = text::plain_number(step);
  std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : text.size() - point - 1;
}

}  // namespace

nlohmann::json SliderRenderData::to_json() const {
  nlohmann::json object = nlohmann::json::object();
  object["min"] = json_double(min);
  object["max"] = json_double(max);
  object["step"] = json_double(step);
  object["current_value"] = json_double(current_value);
  object["is_integer"] = is_integer;
  object["precision"] = precision ? nlohmann::json(*precision) : nlohmann::json(nullptr);
  return object;
}

SliderWidget::SliderWidget(traits::WidgetConfig config, bool is_integer, double min, double max, double step)
    : CoreWidget(std::move(config)),
      min_(min),
      max_(max),
      step_(step),
      is_integer_(is_integer) {}

Result<SliderWidget> SliderWidget::from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                                   traits::WidgetValue value) {
  traits::WidgetConfig config =
      traits::WidgetConfig::from_annotation(std::move(id), std::move(key), annotation, std::move(value));
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // The infinite defaults mark a min or max that is absent or not a number, and either is then
  // reported missing; min is checked first.
  double min = number_param(annotation, "min", -infinity);
  double max = number_param(annotation, "max", infinity);
  if (min == -infinity) return fail(DialsmithError::missing_parameter("min"));
  if (max == infinity) return fail(DialsmithError::missing_parameter("max"));
  // A step given as text or any other non-number kind falls back to 1 without an error.
  double step = number_param(annotation, "step", 1.0);
  std::string type = annotation.get_param_as_string("type", "float");
  // The comparison is case-sensitive, so "INT" or a type that is not text gives a float slider.
  bool is_integer = type == "integer" || type == "int";
  return new_(std::move(config), is_integer, min, max, step);
}

Result<SliderWidget> SliderWidget::new_(traits::WidgetConfig config, bool is_integer, double min, double max,
                                        double step) {
  // Written as negations so that a NaN bound or step is refused as well.
  if (!(min < max)) {
    return fail(DialsmithError::invalid_parameter("min/max", BOUNDS_REVERSED));
  }
  if (!(step > 0)) return fail(DialsmithError::invalid_parameter("step", STEP_NOT_POSITIVE));
  const double* current = config.current_value.as_number();
  if (current == nullptr) return fail(DialsmithError::invalid_parameter("current_value", NOT_A_NUMBER));
  // The current value is only range-checked here, not snapped or rounded, so 9.5 on a grid of 4
  // from 8 is kept.
  SliderWidget widget(std::move(config), is_integer, min, max, step);
  if (auto in_range = widget.check_range("current_value", *current); !in_range) {
    return fail(std::move(in_range.error()));
  }
  return widget;
}

Result<void> SliderWidget::check_range(std::string_view param, double value) const {
  // NaN lies on no side of the bounds and is refused like a number outside them.
  if (value >= min_ && value <= max_) return {};
  return fail(DialsmithError::invalid_parameter(
      param, "value " + text::plain_number(value) + " is outside range [" + text::plain_number(min_) + ", " +
                 text::plain_number(max_) + "]"));
}

Result<void> SliderWidget::set_value(traits::WidgetValue value) {
  const double* number = value.as_number();
  if (number == nullptr) return fail(DialsmithError::invalid_parameter("value", NOT_A_NUMBER));
  double x = *number;
  // NaN goes to check_range only to produce its refusal message under the "value" name.
  if (std::isnan(x)) return check_range("value", x);
  // Snap to the grid anchored at min; halves go away from zero (std::round).
  // A grid with an infinite anchor or step has no points to snap to.
  if (std::isfinite(min_) && std::isfinite(step_)) x = std::round((x - min_) / step_) * step_ + min_;
  // Clamping follows snapping because a grid point can pass a bound: on [0, 10] with step 3, 11
  // snaps to 12 and ends as 10, off the grid.
  if (x < min_) x = min_;
  if (x > max_) x = max_;
  // Integer rounding comes last, so the result may leave the grid: with step 2.5, 6.3 snaps to 7.5
  // and becomes 8.
  if (is_integer_) x = std::round(x);
  config_.current_value = traits::WidgetValue::number(x);
  return {};
}

// Neither snaps nor clamps, so 13.4 passes here while set_value on a grid of 1 from 8 would store
// 13.
Result<void> SliderWidget::validate_value(const traits::WidgetValue& value) const {
  const double* number = value.as_number();
  if (number == nullptr) return fail(DialsmithError::invalid_parameter("value", NOT_A_NUMBER));
  return check_range("value", *number);
}

SliderRenderData SliderWidget::make_render_data() const {
  double current = min_;
  if (const double* number = config_.current_value.as_number()) {
    // Clamped for display; a value that is not a number shows as min.
    current = *number < min_ ? min_ : (*number > max_ ? max_ : *number);
  }
  return SliderRenderData{
      .min = min_,
      .max = max_,
      .step = step_,
      .current_value = current,
      .is_integer = is_integer_,
      .precision = is_integer_ ? 0 : step_precision(step_),
  };
}

traits::RenderData SliderWidget::render_data() const {
  return traits::RenderData{{std::string(UI_TYPE), make_render_data().to_json()}};
}

}  // namespace dialsmith_core::widgets::implementations::slider
