/*
 * Builds and checks a select widget whose value must be text. from_annotation reads the "options"
 * parameter as one comma-separated string and splits it with split_options. It takes allow_custom
 * only when that parameter is a boolean. new_ then refuses an empty option list, a non-string
 * current value, or a value that validate_value rejects. Render data bundles the options, current
 * value, flag and placeholder under the widget's UI type key.
 */
#include "dialsmith_core/widgets/kinds/select.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::widgets::implementations::select {

namespace {

constexpr std::string_view NOT_A_STRING = "select widget requires string value";
constexpr std::string_view NO_OPTIONS = "select widget must have at least one option";

// Puts ", " between entries and none after the last, so {"Dark", "Light"} gives "Dark, Light" and
// an empty list gives an empty string; used only in the refusal message.
std::string join_options(const std::vector<std::string>& options) {
  std::string joined;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += options[i];
  }
  return joined;
}

}  // namespace

nlohmann::json SelectRenderData::to_json() const {
  nlohmann::json object = nlohmann::json::object();
  object["options"] = options;
  object["current_value"] = current_value;
  object["allow_custom"] = allow_custom;
  object["placeholder"] = placeholder;
  return object;
}

SelectWidget::SelectWidget(traits::WidgetConfig config, std::vector<std::string> options, bool allow_custom)
    : CoreWidget(std::move(config)), options_(std::move(options)), allow_custom_(allow_custom) {}

// Cuts at every comma, trims each piece and drops empty ones, keeping duplicates and inner spaces:
// " a , , b ," gives {"a", "b"} and "a, a" gives {"a", "a"}.
std::vector<std::string> SelectWidget::split_options(std::string_view text) {
  // Decorator texts come from decoded file text; trimming needs well-formed
  // UTF-8, so a stray invalid byte is shown as U+FFFD instead.
  std::string repaired;
  if (!text::is_valid_utf8(text)) {
    repaired = text::to_utf8_lossy(text);
    // `repaired` is declared outside the branch because `text` points into it for the rest of the
    // function.
    text = repaired;
  }
  std::vector<std::string> options;
  while (true) {
    // On the last piece find returns npos, substr takes the rest of the text, and the loop ends
    // after keeping that piece.
    std::size_t comma = text.find(',');
    std::string_view piece = text::trim(text.substr(0, comma));
    if (!piece.empty()) options.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  return options;
}

Result<SelectWidget> SelectWidget::from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                                   traits::WidgetValue value) {
  traits::WidgetConfig config =
      traits::WidgetConfig::from_annotation(std::move(id), std::move(key), annotation, std::move(value));
  std::string text = annotation.get_param_as_string("options", "");
  // Options given as a list or number also read as empty here and are reported missing; text
  // holding only commas and blanks passes this check and fails later in new_ as invalid.
  if (text.empty()) return fail(DialsmithError::missing_parameter("options"));
  bool allow_custom = false;
  if (const ast::ParamValue* param = annotation.params.find("allow_custom")) {
    if (const bool* flag = param->as_boolean()) allow_custom = *flag;
  }
  return new_(std::move(config), split_options(text), allow_custom);
}

Result<SelectWidget> SelectWidget::new_(traits::WidgetConfig config, std::vector<std::string> options,
                                        bool allow_custom) {
  // Checks run options first, then value kind, then membership, so an empty list is reported even
  // when the value is also wrong.
  if (options.empty()) return fail(DialsmithError::invalid_parameter("options", NO_OPTIONS));
  if (!config.current_value.is_string()) {
    return fail(DialsmithError::invalid_parameter("current_value", NOT_A_STRING));
  }
  SelectWidget widget(std::move(config), std::move(options), allow_custom);
  if (auto accepted = widget.validate_value(widget.config_.current_value); !accepted) {
    return fail(std::move(accepted.error()));
  }
  return widget;
}

Result<void> SelectWidget::validate_value(const traits::WidgetValue& value) const {
  const std::string* text = value.as_string();
  if (text == nullptr) return fail(DialsmithError::invalid_parameter("value", NOT_A_STRING));
  // Membership is an exact, case-sensitive comparison with no trimming, so "dark" or " Dark" is
  // refused when only "Dark" is listed.
  if (allow_custom_ || std::ranges::find(options_, *text) != options_.end()) return {};
  return fail(DialsmithError::invalid_parameter(
      "value", "value '" + *text + "' is not in allowed options: " + join_options(options_)));
}

SelectRenderData SelectWidget::make_render_data() const {
  // A non-string value renders as empty text; new_ only builds a widget whose value is a string.
  const std::string* current = config_.current_value.as_string();
  return SelectRenderData{
      .options = options_,
      .current_value = current != nullptr ? *current : std::string(),
      .allow_custom = allow_custom_,
      .placeholder = config_.get_param_as_string("placeholder", ""),
  };
}

traits::RenderData SelectWidget::render_data() const {
  return traits::RenderData{{std::string(UI_TYPE), make_render_data().to_json()}};
}

}  // namespace dialsmith_core::widgets::implementations::select
