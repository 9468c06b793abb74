/*
 * A color picker widget keeps its color as a string and checks it against one of five text formats
 * chosen at construction, plus an alpha flag that only the hex check consults. from_annotation
 * reads the format and alpha parameters and passes the config to new_. new_ refuses non-string
 * values and then runs validate_value on the initial value, so a built widget starts with text
 * that passed its own check. That check is strict for hex but looks only at the prefix and the
 * closing parenthesis of the functional forms. As a result, parse_current_color, which dispatches
 * to the matching decoder, may return nothing, and render_data then reports a null parsed color.
 */
#include "dialsmith_core/widgets/kinds/color_picker.h"

#include <utility>

#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::widgets::implementations::color_picker {

namespace {

// Shared by new_ and validate_value, which report it under different field names ("current_value"
// and "value").
constexpr std::string_view kStringRequired = "color picker requires string value";

// Accepted when the text begins with `prefix` and ends with ")".
Result<void> check_frame(std::string_view text, std::string_view prefix, std::string_view message) {
  // The prefix is case-sensitive and must sit at offset 0, so "RGB(" or a leading space fails.
  // "rgb()" passes, while "rgb(" alone fails because its last character is the prefix's own
  // parenthesis.
  if (text.starts_with(prefix) && text.ends_with(')')) return {};
  return fail(DialsmithError::invalid_parameter("color", message));
}

// Works byte by byte on ASCII, so every byte of a multi-byte UTF-8 character counts as a
// non-digit.
bool is_ascii_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// The trailing return covers any value outside the five enumerators, which the switch does not
// handle.
std::string_view format_name(ColorFormat format) {
  switch (format) {
    case ColorFormat::Hex: return "hex";
    case ColorFormat::Rgb: return "rgb";
    case ColorFormat::Rgba: return "rgba";
    case ColorFormat::Hsl: return "hsl";
    case ColorFormat::Hsla: return "hsla";
  }
  return "hex";
}

// Invalid UTF-8, and any name that is not one of the four functional ones after lowercasing, falls
// back to Hex. So "RGB" and "Hsl" select their formats, while "cmyk" gives Hex.
ColorFormat format_from_text(std::string_view text) {
  if (!text::is_valid_utf8(text)) return ColorFormat::Hex;
  const std::string lower = text::to_lower(text);
  if (lower == "rgb") return ColorFormat::Rgb;
  if (lower == "rgba") return ColorFormat::Rgba;
  if (lower == "hsl") return ColorFormat::Hsl;
  if (lower == "hsla") return ColorFormat::Hsla;
  return ColorFormat::Hex;
}

// All four keys are always written; parsed_color is null, not absent, when the text did not
// decode.
nlohmann::json ColorPickerRenderData::to_json() const {
  nlohmann::json out = nlohmann::json::object();
  out["alpha_enabled"] = alpha_enabled;
  out["current_value"] = current_value;
  out["format"] = std::string(format_name(format));
  out["parsed_color"] = parsed_color ? parsed_color->to_json() : nlohmann::json(nullptr);
  return out;
}

ColorPickerWidget::ColorPickerWidget(traits::WidgetConfig config, ColorFormat format, bool alpha_enabled)
    : CoreWidget(std::move(config)), format_(format), alpha_enabled_(alpha_enabled) {}

// The string check comes first, so its error names current_value. The built widget's stored value
// is then run through validate_value, and a failure there is returned in place of the widget.
Result<ColorPickerWidget> ColorPickerWidget::new_(traits::WidgetConfig config, ColorFormat format,
                                                  bool alpha_enabled) {
  if (!config.current_value.is_string()) {
    return fail(DialsmithError::invalid_parameter("current_value", kStringRequired));
  }
  ColorPickerWidget widget(std::move(config), format, alpha_enabled);
  if (auto checked = widget.validate_value(widget.get_value()); !checked) return fail(std::move(checked.error()));
  return widget;
}

// alpha is honored only when the parameter is a boolean; text or numeric alpha leaves it off.
// format defaults to "hex" when absent.
Result<ColorPickerWidget> ColorPickerWidget::from_annotation(std::string id, std::string key,
                                                             const ast::Annotation& annotation,
                                                             traits::WidgetValue value) {
  traits::WidgetConfig config =
      traits::WidgetConfig::from_annotation(std::move(id), std::move(key), annotation, std::move(value));
  const ColorFormat format = format_from_text(annotation.get_param_as_string("format", "hex"));
  bool alpha_enabled = false;
  if (const ast::ParamValue* alpha = annotation.params.find("alpha")) {
    if (const bool* flag = alpha->as_boolean()) alpha_enabled = *flag;
  }
  return new_(std::move(config), format, alpha_enabled);
}

Result<void> ColorPickerWidget::validate_color_string(std::string_view text) const {
  switch (format_) {
    // The checks run in order: leading '#', then a total byte length of 7 or 9, then every byte
    // after '#' a hex digit, and only then the alpha flag. So "#abcdefgh" reports bad digits
    // rather than alpha, and six two-byte characters pass the length test but fail on digits.
    case ColorFormat::Hex: {
      if (!text.starts_with('#')) {
        return fail(DialsmithError::invalid_parameter("color", "hex colors must start with #"));
      }
      if (text.size() != 7 && text.size() != 9) {
        return fail(DialsmithError::invalid_parameter("color", "hex colors must be 6 or 8 characters after #"));
      }
      for (char c : text.substr(1)) {
        if (!is_ascii_hex_digit(c)) {
          return fail(
              DialsmithError::invalid_parameter("color", "hex colors must contain only hexadecimal characters"));
        }
      }
      if (text.size() == 9 && !alpha_enabled_) {
        return fail(DialsmithError::invalid_parameter("color", "alpha channel not enabled for this color picker"));
      }
      return {};
    }
    // Functional formats are checked for their frame only, and alpha_enabled_ is not consulted.
    // Channel values are left to the decoders, so "rgb(300, x)" is accepted here.
    case ColorFormat::Rgb: return check_frame(text, "rgb(", "RGB colors must be in format rgb(r, g, b)");
    case ColorFormat::Rgba: return check_frame(text, "rgba(", "RGBA colors must be in format rgba(r, g, b, a)");
    case ColorFormat::Hsl: return check_frame(text, "hsl(", "HSL colors must be in format hsl(h, s%, l%)");
    case ColorFormat::Hsla: return check_frame(text, "hsla(", "HSLA colors must be in format hsla(h, s%, l%, a)");
  }
  return {};
}

// The decoder is chosen by the widget's format, not by the text. A nullopt means the text passed
// validation but not decoding.
std::optional<ParsedColor> ColorPickerWidget::parse_current_color() const {
  const std::string_view text = current_text();
  switch (format_) {
    case ColorFormat::Hex: return parse_hex_color(text);
    case ColorFormat::Rgb: return parse_rgb_color(text);
    case ColorFormat::Rgba: return parse_rgba_color(text);
    case ColorFormat::Hsl: return parse_hsl_color(text);
    case ColorFormat::Hsla: return parse_hsla_color(text);
  }
  return std::nullopt;
}

// Non-string values, including color-typed WidgetValues, fail under the field name "value";
// strings go to the per-format check, and nothing is stored.
Result<void> ColorPickerWidget::validate_value(const traits::WidgetValue& value) const {
  const std::string* text = value.as_string();
  if (text == nullptr) return fail(DialsmithError::invalid_parameter("value", kStringRequired));
  return validate_color_string(*text);
}

// The record copies the current text into its own string, and the result has a single entry keyed
// by UI_TYPE.
traits::RenderData ColorPickerWidget::render_data() const {
  const ColorPickerRenderData record{format_, std::string(current_text()), alpha_enabled_, parse_current_color()};
  return traits::RenderData{{std::string(UI_TYPE), record.to_json()}};
}

// The view points into config_'s string and stays valid only until the current value is replaced;
// a non-string value yields an empty view.
std::string_view ColorPickerWidget::current_text() const {
  const std::string* text = config_.current_value.as_string();
  return text ? std::string_view(*text) : std::string_view();
}

}  // namespace dialsmith_core::widgets::implementations::color_picker
