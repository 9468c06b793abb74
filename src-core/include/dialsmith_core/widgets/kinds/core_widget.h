// What the core widget kinds have in common: the configuration, whose
// `current_value` is the widget's value, and the value it started with.
//
// `has_changed` compares the two with WidgetValue equality (so a NaN value
// always counts as changed), `reset` goes back to the starting value, and
// `set_value` stores a value only when `validate_value` accepts it; a kind
// that adjusts values instead of refusing them overrides `set_value`.
#pragma once

#include <utility>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::implementations::core_widget {

class CoreWidget : public traits::Widget {
 public:
  const traits::WidgetConfig& config() const override { return config_; }
  const traits::WidgetValue& get_value() const override { return config_.current_value; }

  Result<void> set_value(traits::WidgetValue value) override {
    if (auto accepted = validate_value(value); !accepted) return accepted;
    config_.current_value = std::move(value);
    return {};
  }

  bool has_changed() const override { return !(config_.current_value == initial_value_); }

  Result<void> reset() override {
    config_.current_value = initial_value_;
    return {};
  }

 protected:
  // The starting value is the configuration's current value.
  explicit CoreWidget(traits::WidgetConfig config)
      : config_(std::move(config)), initial_value_(config_.current_value) {}

  traits::WidgetConfig config_;

 private:
  traits::WidgetValue initial_value_;
};

}  // namespace dialsmith_core::widgets::implementations::core_widget
