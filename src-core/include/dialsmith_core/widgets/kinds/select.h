// The select widget: one text out of a fixed list of options, optionally any
// other text too.
//
// The options come from one comma-separated "options" text; pieces are trimmed
// and empty ones dropped. Matching is exact and case-sensitive. Construction,
// `set_value` and `validate_value` share the same checks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/base/error.h"
#include "dialsmith_core/widgets/kinds/core_widget.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::implementations::select {

// The render record; `to_json` turns it into the value under "select".
struct SelectRenderData {
  std::vector<std::string> options;
  std::string current_value;
  bool allow_custom = false;
  std::string placeholder;

  // A JSON object (keys sorted).
  nlohmann::json to_json() const;
};

class SelectWidget final : public core_widget::CoreWidget {
 public:
  static constexpr std::string_view UI_TYPE = "select";

  // Reads "options" (a comma-separated text, required) and "allow_custom"
  // (a boolean, default false).
  static Result<SelectWidget> from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                              traits::WidgetValue value);

  // Checks, in order: at least one option, a String current value, and the
  // current value accepted by `validate_value`.
  static Result<SelectWidget> new_(traits::WidgetConfig config, std::vector<std::string> options, bool allow_custom);

  // The pieces of a comma-separated options text, trimmed, empty ones dropped.
  static std::vector<std::string> split_options(std::string_view text);

  Result<void> validate_value(const traits::WidgetValue& value) const override;
  traits::RenderData render_data() const override;

  const std::vector<std::string>& options() const { return options_; }
  bool allow_custom() const { return allow_custom_; }

  SelectRenderData make_render_data() const;

 private:
  SelectWidget(traits::WidgetConfig config, std::vector<std::string> options, bool allow_custom);

  std::vector<std::string> options_;
  bool allow_custom_;
};

static_assert(traits::WidgetFromAnnotation<SelectWidget>);

}  // namespace dialsmith_core::widgets::implementations::select
