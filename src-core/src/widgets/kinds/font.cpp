/*
 * Validates and renders a widget whose value is a font family name, with optional weight and
 * italic attributes read from the decorator. check_family refuses empty text, invalid UTF-8 and
 * any control character, in that order, and validate_value applies it to every candidate value.
 * Construction checks only that the value is a string, so a stored family that breaks these rules
 * can still be shown. render_data emits the family twice, as current_value and as family, next to
 * weight and italic or null.
 */
#include "dialsmith_core/widgets/kinds/font.h"

#include <cstdio>
#include <utility>

#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::widgets::implementations::font {

namespace {

constexpr std::string_view kNotString = "font widget requires string value";

// The first control character of valid UTF-8 text as "U+000A", if any.
std::optional<std::string> first_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // 0x110000 lies above every code point and marks "no control at this position"; only values up
    // to 0x9F are reported.
    unsigned code = 0x110000;
    // In valid UTF-8 any byte below 0x80 is a whole ASCII character, so these bytes are the C0
    // controls and DEL.
    if (byte < 0x20 || byte == 0x7f) {
      code = byte;
    } else if (byte == 0xc2 && i + 1 < text.size()) {
      // U+0080..U+009F, the C1 controls, are the only ones outside ASCII.
      const auto next = static_cast<unsigned char>(text[i + 1]);
      // Valid input is assumed, so bytes C2 85 map to code 0x85 and yield "U+0085", while C2 A0, a
      // no-break space, passes.
      if (next >= 0x80 && next <= 0x9f) code = next;
    }
    if (code <= 0x9f) {
      // "U+" plus four hex digits and the terminator fill seven bytes. code never exceeds 0x9F
      // here, so four digits always suffice.
      char name[8];
      std::snprintf(name, sizeof name, "U+%04X", code);
      return std::string(name);
    }
  }
  return std::nullopt;
}

}  // namespace

Result<void> FontWidget::check_family(std::string_view family) {
  if (family.empty()) return fail(DialsmithError::invalid_parameter("value", "font family must not be empty"));
  // UTF-8 is checked before controls because first_control decodes C1 controls assuming valid
  // input.
  if (!text::is_valid_utf8(family)) {
    return fail(DialsmithError::invalid_parameter("value", "font family is not valid UTF-8"));
  }
  if (std::optional<std::string> control = first_control(family)) {
    return fail(DialsmithError::invalid_parameter(
        "value", "font family must not contain control characters (found " + *control + ")"));
  }
  return {};
}

Result<FontWidget> FontWidget::from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                               traits::WidgetValue value) {
  if (!value.is_string()) return fail(DialsmithError::invalid_parameter("current_value", kNotString));
  FontAttributes attributes;
  if (const ast::ParamValue* weight = annotation.params.find("weight")) {
    // A weight that is not a string, such as 700, is ignored and stays unset.
    if (const std::string* text = weight->as_string()) attributes.weight = *text;
  }
  if (const ast::ParamValue* italic = annotation.params.find("italic")) {
    // A non-boolean italic, such as "yes", is likewise ignored.
    if (const bool* flag = italic->as_boolean()) attributes.italic = *flag;
  }
  return FontWidget(traits::WidgetConfig::from_annotation(std::move(id), std::move(key), annotation, std::move(value)),
                    std::move(attributes));
}

Result<void> FontWidget::validate_value(const traits::WidgetValue& value) const {
  const std::string* family = value.as_string();
  if (family == nullptr) return fail(DialsmithError::invalid_parameter("value", kNotString));
  return check_family(*family);
}

traits::RenderData FontWidget::render_data() const {
  const std::string& family = *config_.current_value.as_string();
  nlohmann::json record = nlohmann::json::object();
  record["current_value"] = family;
  record["family"] = family;
  // Unset attributes become JSON null.
  record["weight"] = attributes_.weight ? nlohmann::json(*attributes_.weight) : nlohmann::json(nullptr);
  record["italic"] = attributes_.italic ? nlohmann::json(*attributes_.italic) : nlohmann::json(nullptr);
  return traits::RenderData{{std::string(UI_TYPE), std::move(record)}};
}

}  // namespace dialsmith_core::widgets::implementations::font
