// The colour picker widget (kind "color_picker"): one colour held as text in
// the notation the decorator's `format` chooses (hex, rgb, rgba, hsl, hsla).
//
// Every value it takes is checked against that notation: hex values fully
// (#rrggbb, or #rrggbbaa when `alpha` is on), the others by their frame only
// ("rgb(" ... ")"). For display the current value is decoded into channels;
// a value that does not decode gives a null `parsed_color`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/base/error.h"
#include "dialsmith_core/widgets/kinds/color_decode.h"
#include "dialsmith_core/widgets/kinds/core_widget.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::implementations::color_picker {

enum class ColorFormat { Hex, Rgb, Rgba, Hsl, Hsla };

// "hex", "rgb", "rgba", "hsl", "hsla".
std::string_view format_name(ColorFormat format);

// The format a decorator text selects: lowercased, "rgb", "rgba", "hsl" and
// "hsla" select theirs; any other text selects Hex.
ColorFormat format_from_text(std::string_view text);

// What render_data serialises.
struct ColorPickerRenderData {
  ColorFormat format = ColorFormat::Hex;
  std::string current_value;
  bool alpha_enabled = false;
  std::optional<ParsedColor> parsed_color;

  // Keys sorted: alpha_enabled, current_value, format, parsed_color (null when absent).
  nlohmann::json to_json() const;
};

class ColorPickerWidget final : public core_widget::CoreWidget {
 public:
  static constexpr std::string_view UI_TYPE = "color_picker";

  // Fails when the current value is not a String, or does not pass the
  // format's validation.
  static Result<ColorPickerWidget> new_(traits::WidgetConfig config, ColorFormat format, bool alpha_enabled);

  // Reads `format` (text, default "hex") and `alpha` (boolean only, default false).
  static Result<ColorPickerWidget> from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                                   traits::WidgetValue value);

  ColorFormat format() const { return format_; }
  bool alpha_enabled() const { return alpha_enabled_; }

  // Checks a text against the widget's format; errors name the parameter "color".
  Result<void> validate_color_string(std::string_view text) const;

  // The current value decoded by the widget's format.
  std::optional<ParsedColor> parse_current_color() const;

  Result<void> validate_value(const traits::WidgetValue& value) const override;
  traits::RenderData render_data() const override;

 private:
  ColorPickerWidget(traits::WidgetConfig config, ColorFormat format, bool alpha_enabled);

  // The text of the current value (always a String by construction).
  std::string_view current_text() const;

  ColorFormat format_;
  bool alpha_enabled_;
};

static_assert(traits::WidgetFromAnnotation<ColorPickerWidget>);

}  // namespace dialsmith_core::widgets::implementations::color_picker
