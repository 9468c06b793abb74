// The font widget: the family of a `wezterm.font(...)` or
// `wezterm.font_with_fallback(...)` value. Its value is the family as a
// String; finding that family's literal inside the call is the write path's
// job, not this widget's.
//
//   - A new family may not be empty, contain a control character (C0, DEL or
//     C1) or be invalid UTF-8: WezTerm would look up a face that cannot exist.
//   - The value found in the file is only required to be a String, so a file
//     that names an odd family still yields a widget.
//   - Weight and italic are shown, never edited: they come from the
//     decorator's "weight"/"italic" parameters, or from `set_attributes` when
//     the caller read them from the call's arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/widgets/kinds/core_widget.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::implementations::font {

struct FontAttributes {
  std::optional<std::string> weight;  // as written, e.g. "Bold"
  std::optional<bool> italic;
  friend bool operator==(const FontAttributes&, const FontAttributes&) = default;
};

class FontWidget final : public core_widget::CoreWidget {
 public:
  static constexpr std::string_view UI_TYPE = "font";
  static constexpr std::string_view DEFAULT_VALUE_TYPE = "string";

  // Reads "weight" (a text) and "italic" (a boolean). Fails when the current
  // value is not a String.
  static Result<FontWidget> from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                            traits::WidgetValue value);

  // Why `family` cannot be a font family, or nothing when it can.
  static Result<void> check_family(std::string_view family);

  Result<void> validate_value(const traits::WidgetValue& value) const override;

  // {"font": {"current_value": family, "family": family, "italic": bool|null,
  // "weight": text|null}}.
  traits::RenderData render_data() const override;

  const FontAttributes& attributes() const { return attributes_; }
  // Replaces what the decorator gave, e.g. with what the call itself says.
  void set_attributes(FontAttributes attributes) { attributes_ = std::move(attributes); }

 private:
  FontWidget(traits::WidgetConfig config, FontAttributes attributes)
      : CoreWidget(std::move(config)), attributes_(std::move(attributes)) {}

  FontAttributes attributes_;
};

static_assert(traits::WidgetFromAnnotation<FontWidget>);

}  // namespace dialsmith_core::widgets::implementations::font
