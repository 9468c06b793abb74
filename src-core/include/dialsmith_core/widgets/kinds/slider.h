// The slider widget: a number between a lower and an upper bound, picked in
// fixed steps anchored at the lower bound, optionally whole numbers only.
//
// Construction checks the bounds (min < max), the step (> 0) and that the
// current value is a number inside the bounds. `set_value` never rejects a
// number for its range: it snaps it to the step grid and limits it to the
// bounds. `validate_value` checks kind and range only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/base/error.h"
#include "dialsmith_core/widgets/kinds/core_widget.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::implementations::slider {

// The render record; `to_json` turns it into the value under "slider".
struct SliderRenderData {
  double min = 0.0;
  double max = 0.0;
  double step = 0.0;
  double current_value = 0.0;
  bool is_integer = false;
  std::optional<std::uint64_t> precision;

  // A JSON object (keys sorted); non-finite doubles become null.
  nlohmann::json to_json() const;
};

class SliderWidget final : public core_widget::CoreWidget {
 public:
  static constexpr std::string_view UI_TYPE = "slider";

  // Reads "min" and "max" (numbers, both required), "step" (number, default
  // 1.0) and "type" ("integer" or "int" for whole numbers).
  static Result<SliderWidget> from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                              traits::WidgetValue value);

  // Checks, in order: min < max, step > 0, a numeric current value, the
  // current value inside [min, max].
  static Result<SliderWidget> new_(traits::WidgetConfig config, bool is_integer, double min, double max,
                                   double step);

  // Snaps to the step grid and limits to the bounds instead of refusing.
  Result<void> set_value(traits::WidgetValue value) override;
  Result<void> validate_value(const traits::WidgetValue& value) const override;
  traits::RenderData render_data() const override;

  double min() const { return min_; }
  double max() const { return max_; }
  double step() const { return step_; }
  bool is_integer() const { return is_integer_; }

  SliderRenderData make_render_data() const;

 private:
  SliderWidget(traits::WidgetConfig config, bool is_integer, double min, double max, double step);

  // The "value v is outside range [min, max]" error for `param`, or nothing.
  Result<void> check_range(std::string_view param, double value) const;

  double min_;
  double max_;
  double step_;
  bool is_integer_;
};

static_assert(traits::WidgetFromAnnotation<SliderWidget>);

}  // namespace dialsmith_core::widgets::implementations::slider
