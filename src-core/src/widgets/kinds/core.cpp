/*
 * Registers the seven core widget kinds with the global registry in a fixed order, then logs how
 * many types the registry holds.
 */
#include "dialsmith_core/widgets/kinds/core.h"

#include <string>

#include "dialsmith_core/base/log.h"
#include "dialsmith_core/widgets/metadata.h"

namespace dialsmith_core::widgets::implementations {

Result<void> register_core_widgets() {
  using metadata::CoreWidgets;
  registry::WidgetRegistry& registry = registry::GLOBAL_REGISTRY();

  // Each registration runs only if all earlier ones succeeded. The first failure is returned and
  // no later kind is tried, while kinds registered before it stay registered; on a second call,
  // "slider" already being registered stops the chain at once.
  Result<void> registered = registry.register_<slider::SliderWidget>(CoreWidgets::slider());
  if (registered) registered = registry.register_<select::SelectWidget>(CoreWidgets::select());
  if (registered) registered = registry.register_<color_picker::ColorPickerWidget>(CoreWidgets::color_picker());
  if (registered) {
    registered = registry.register_<theme_selector::ThemeSelectorWidget>(CoreWidgets::theme_selector());
  }
  if (registered) registered = registry.register_<toggle::ToggleWidget>(CoreWidgets::toggle());
  if (registered) registered = registry.register_<font::FontWidget>(CoreWidgets::font());
  if (registered) registered = registry.register_<color_scheme::ColorSchemeWidget>(CoreWidgets::color_scheme());
  if (!registered) return registered;

  // The names are read only when the event would be recorded.
  static const std::string kTarget = "dialsmith_core::widgets::implementations";
  // The count covers every type in the registry, not only these seven, and is fetched only when
  // info is enabled for this target.
  if (log::enabled(kTarget, spdlog::level::info)) {
    Result<std::vector<std::string>> types = registry.registered_types();
    if (!types) return fail(std::move(types).error());
    log::logger(kTarget)->info("Registered {} core widgets", types->size());
  }
  return {};
}

}  // namespace dialsmith_core::widgets::implementations
