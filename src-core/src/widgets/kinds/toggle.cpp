/*
 * Implements an on/off widget whose value must be a boolean; text such as "true" is refused with
 * an error that quotes it. Construction and validate_value use the same refusal, differing only in
 * the parameter they name. render_data reads the stored boolean together with on and off labels
 * from the annotation parameters, which default to On and Off.
 */
#include "dialsmith_core/widgets/kinds/toggle.h"

#include <utility>

namespace dialsmith_core::widgets::implementations::toggle {

namespace {

constexpr std::string_view kNotBoolean = "toggle widget requires a boolean value: true or false";

// parameter is current_value at construction and value when a new value is checked.
DialsmithError refusal(std::string_view parameter, const traits::WidgetValue& value) {
  // A text is named back, so the user sees which word was not taken.
  if (const std::string* text = value.as_string()) {
    return DialsmithError::invalid_parameter(parameter,
                                             "'" + *text + "' is not a boolean: the accepted words are true and false");
  }
  return DialsmithError::invalid_parameter(parameter, kNotBoolean);
}

}  // namespace

Result<ToggleWidget> ToggleWidget::from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                                   traits::WidgetValue value) {
  // The check runs before the config is built, so a widget never exists with a non-boolean value.
  if (!value.is_boolean()) return fail(refusal("current_value", value));
  return ToggleWidget(
      traits::WidgetConfig::from_annotation(std::move(id), std::move(key), annotation, std::move(value)));
}

Result<void> ToggleWidget::validate_value(const traits::WidgetValue& value) const {
  if (value.is_boolean()) return {};
  return fail(refusal("value", value));
}

traits::RenderData ToggleWidget::render_data() const {
  nlohmann::json record = nlohmann::json::object();
  // Dereferenced without a check, relying on construction and validate_value admitting only
  // booleans.
  record["current_value"] = *config_.current_value.as_boolean();
  record["on_label"] = config_.get_param_as_string("on_label", "On");
  record["off_label"] = config_.get_param_as_string("off_label", "Off");
  return traits::RenderData{{std::string(UI_TYPE), std::move(record)}};
}

}  // namespace dialsmith_core::widgets::implementations::toggle
