// The toggle widget: an on/off switch for a boolean setting
// (`-- @ui:toggle` above `config.enable_tab_bar = false`).
//
// It reads its value as a boolean when the decorator gives no `type=`, so a
// hand-written decorator needs no parameters. Only a Boolean is accepted;
// a text such as "yes" or "1" is refused with the accepted words, because the
// file can only hold Lua's `true` and `false`.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/widgets/kinds/core_widget.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::implementations::toggle {

class ToggleWidget final : public core_widget::CoreWidget {
 public:
  static constexpr std::string_view UI_TYPE = "toggle";
  static constexpr std::string_view DEFAULT_VALUE_TYPE = "bool";

  // Reads "on_label" and "off_label" (texts, default "On" and "Off"). Fails
  // when the current value is not a Boolean.
  static Result<ToggleWidget> from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                              traits::WidgetValue value);

  Result<void> validate_value(const traits::WidgetValue& value) const override;

  // {"toggle": {"current_value": bool, "off_label": text, "on_label": text}}.
  traits::RenderData render_data() const override;

 private:
  explicit ToggleWidget(traits::WidgetConfig config) : CoreWidget(std::move(config)) {}
};

static_assert(traits::WidgetFromAnnotation<ToggleWidget>);

}  // namespace dialsmith_core::widgets::implementations::toggle
