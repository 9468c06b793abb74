// The catalogue of the four core widget kinds. Each call builds a fresh
// record, so callers own and may change what they get.
#include <utility>

#include "dialsmith_core/widgets/metadata.h"

namespace dialsmith_core::widgets::metadata {

namespace {

// A required parameter: the flag plus the Required rule after the constructor's own rules.
WidgetProperty required(WidgetProperty property) {
  property.required = true;
  property.constraints.push_back({WidgetConstraint::Required{}});
  return property;
}

WidgetProperty with_default(WidgetProperty property, nlohmann::json value) {
  property.default_value = std::move(value);
  return property;
}

}  // namespace

WidgetMetadata CoreWidgets::slider() {
  WidgetMetadata metadata = WidgetMetadata::new_(
      "slider", "Slider", "A slider widget for selecting numeric values within a range", "Input");
  metadata.properties.push_back(
      required(WidgetProperty::number("min", "Minimum value", std::nullopt, std::nullopt, std::nullopt)));
  metadata.properties.push_back(
      required(WidgetProperty::number("max", "Maximum value", std::nullopt, std::nullopt, std::nullopt)));
  metadata.properties.push_back(
      with_default(WidgetProperty::number("step", "Step increment", 0.001, std::nullopt, std::nullopt), 1.0));
  metadata.examples.push_back({"Font Size Slider", "Integer slider for font size",
                               "-- @ui: slider(min=8, max=72, step=1) type=int", "config.font_size = 14"});
  return metadata;
}

WidgetMetadata CoreWidgets::select() {
  WidgetMetadata metadata = WidgetMetadata::new_(
      "select", "Select Dropdown", "A dropdown selector for choosing from predefined options", "Input");
  metadata.properties.push_back(
      required(WidgetProperty::string("options", "Comma-separated list of options", std::size_t{1000})));
  metadata.examples.push_back({"Theme Selector", "Select from available themes",
                               "-- @ui: select(options=\"Dark, Light, Auto\") type=string",
                               "config.color_scheme = \"Dark\""});
  return metadata;
}

WidgetMetadata CoreWidgets::color_picker() {
  WidgetMetadata metadata =
      WidgetMetadata::new_("color_picker", "Color Picker", "A color picker widget for selecting colors", "Input");
  metadata.properties.push_back(with_default(
      WidgetProperty::options("format", "Color format", {"hex", "rgb", "hsl", "rgba", "hsla"}), "hex"));
  metadata.properties.push_back(with_default(WidgetProperty::boolean("alpha", "Enable alpha channel"), false));
  metadata.examples.push_back({"Background Color", "Pick a background color",
                               "-- @ui: color_picker(format=\"hex\", alpha=false) type=color",
                               "config.colors.background = \"#333333\""});
  return metadata;
}

WidgetMetadata CoreWidgets::theme_selector() {
  WidgetMetadata metadata = WidgetMetadata::new_(
      "theme_selector", "Theme Selector", "A theme selector widget with visual previews of predefined color schemes",
      "Theme");
  metadata.properties.push_back(
      with_default(WidgetProperty::options("themes", "Available theme sets", {"builtin", "custom"}), "builtin"));
  metadata.properties.push_back(
      with_default(WidgetProperty::boolean("allow_custom", "Allow custom theme names"), false));
  metadata.properties.push_back(
      with_default(WidgetProperty::options("filter", "Filter themes by type", {"all", "dark", "light"}), "all"));
  metadata.examples.push_back({"Color Scheme Selector", "Choose from built-in color schemes",
                               "-- @ui: theme_selector(themes=\"builtin\", filter=\"all\") type=string",
                               "config.color_scheme = \"dracula\""});
  return metadata;
}

std::vector<std::pair<std::string, WidgetMetadata>> CoreWidgets::all() {
  std::vector<std::pair<std::string, WidgetMetadata>> records;
  records.reserve(4);
  for (WidgetMetadata (*make)() : {&slider, &select, &color_picker, &theme_selector}) {
    WidgetMetadata metadata = make();
    std::string key = metadata.widget_type;
    records.emplace_back(std::move(key), std::move(metadata));
  }
  return records;
}

}  // namespace dialsmith_core::widgets::metadata
