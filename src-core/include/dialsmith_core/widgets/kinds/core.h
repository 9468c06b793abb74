// Registration of the core widget kinds in GLOBAL_REGISTRY: slider, select,
// color_picker, theme_selector, toggle, font and color_scheme, each with its
// catalogue record.
// Start-up calls `register_core_widgets` once, before any command runs.
#pragma once

#include <string_view>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/widgets/kinds/color_picker.h"
#include "dialsmith_core/widgets/kinds/color_scheme.h"
#include "dialsmith_core/widgets/kinds/font.h"
#include "dialsmith_core/widgets/kinds/select.h"
#include "dialsmith_core/widgets/kinds/slider.h"
#include "dialsmith_core/widgets/kinds/theme_selector.h"
#include "dialsmith_core/widgets/kinds/toggle.h"
#include "dialsmith_core/widgets/registry.h"

// The class names the "Registered widget" events show, pinned so they do not
// depend on how the compiler spells types.
template <>
struct dialsmith_core::widgets::registry::WidgetClassName<
    dialsmith_core::widgets::implementations::slider::SliderWidget> {
  static constexpr std::string_view value = "dialsmith_core::widgets::implementations::slider::SliderWidget";
};
template <>
struct dialsmith_core::widgets::registry::WidgetClassName<
    dialsmith_core::widgets::implementations::select::SelectWidget> {
  static constexpr std::string_view value = "dialsmith_core::widgets::implementations::select::SelectWidget";
};
template <>
struct dialsmith_core::widgets::registry::WidgetClassName<
    dialsmith_core::widgets::implementations::color_picker::ColorPickerWidget> {
  static constexpr std::string_view value =
      "dialsmith_core::widgets::implementations::color_picker::ColorPickerWidget";
};
template <>
struct dialsmith_core::widgets::registry::WidgetClassName<
    dialsmith_core::widgets::implementations::theme_selector::ThemeSelectorWidget> {
  static constexpr std::string_view value =
      "dialsmith_core::widgets::implementations::theme_selector::ThemeSelectorWidget";
};
template <>
struct dialsmith_core::widgets::registry::WidgetClassName<
    dialsmith_core::widgets::implementations::toggle::ToggleWidget> {
  static constexpr std::string_view value = "dialsmith_core::widgets::implementations::toggle::ToggleWidget";
};
template <>
struct dialsmith_core::widgets::registry::WidgetClassName<dialsmith_core::widgets::implementations::font::FontWidget> {
  static constexpr std::string_view value = "dialsmith_core::widgets::implementations::font::FontWidget";
};
template <>
struct dialsmith_core::widgets::registry::WidgetClassName<
    dialsmith_core::widgets::implementations::color_scheme::ColorSchemeWidget> {
  static constexpr std::string_view value =
      "dialsmith_core::widgets::implementations::color_scheme::ColorSchemeWidget";
};

namespace dialsmith_core::widgets::implementations {

// Registers the kinds in order, stopping at the first error (kinds
// registered before it stay). When INFO passes the filter for
// dialsmith_core::widgets::implementations, logs "Registered <n> core widgets".
Result<void> register_core_widgets();

}  // namespace dialsmith_core::widgets::implementations
