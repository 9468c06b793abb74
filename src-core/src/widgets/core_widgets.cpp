// The catalogue of the core widget kinds. Each call builds a fresh
// record, so callers own and may change what they get.
#include <utility>

#include "dialsmith_core/widgets/metadata.h"

namespace dialsmith_core::widgets::metadata {

namespace {

// A required parameter: the flag plus the Required rule after the constructor's own rules.
WidgetProperty required(WidgetProperty property) {
  // Sets the flag and appends the Required rule after any rules the constructor already added, so
  // select's options lists as "MaxLength 1000, Required" in the test summaries and in the JSON
  // constraint array, in that order.
  property.required = true;
  property.constraints.push_back({WidgetConstraint::Required{}});
  return property;
}

WidgetProperty with_default(WidgetProperty property, nlohmann::json value) {
  property.default_value = std::move(value);
  return property;
}

}  // namespace

// min and max are required with no default and no bounds: their three nullopt arguments add no
// rules, so each carries only Required. step is optional; its 0.001 becomes a single Min rule, and
// its default is 1.0.
WidgetMetadata CoreWidgets::slider() {
  WidgetMetadata metadata = WidgetMetadata::new_(
      "slider", "Slider", "A slider widget for selecting numeric values within a range", "Input");
  metadata.properties.push_back(
      required(WidgetProperty::number("min", "Minimum value", std::nullopt, std::nullopt, std::nullopt)));
  metadata.properties.push_back(
      required(WidgetProperty::number("max", "Maximum value", std::nullopt, std::nullopt, std::nullopt)));
  // The default is written as the double 1.0 rather than the integer 1, because an integer JSON
  // value would dump as 1 and break the "default_value": 1.0 form the tests expect.
  metadata.properties.push_back(
      with_default(WidgetProperty::number("step", "Step increment", 0.001, std::nullopt, std::nullopt), 1.0));
  metadata.examples.push_back({"Font Size Slider", "Integer slider for font size",
                               "-- @ui: slider(min=8, max=72, step=1) type=int", "config.font_size = 14"});
  return metadata;
}

// Its one parameter is a required string limited to 1000 characters. The decorator in its example
// holds escaped quotes, which become single characters, giving 55 bytes in total.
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

// The options constructor yields a string parameter with one Options rule holding the five
// formats; its default "hex" is the first of them. alpha is a boolean with no rules and a default
// of false.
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

// Every parameter is optional with a default, and the two option lists give each default as their
// first value, so no parameter carries a Required rule.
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

// No parameter is required: the two labels default to "On" and "Off". The notes are kept in
// insertion order, and generate_docs prints them in that order under the Notes heading.
WidgetMetadata CoreWidgets::toggle() {
  WidgetMetadata metadata =
      WidgetMetadata::new_("toggle", "Toggle", "An on/off switch for a boolean setting", "Input");
  metadata.properties.push_back(with_default(WidgetProperty::string("on_label", "Label of the on state", std::nullopt), "On"));
  metadata.properties.push_back(
      with_default(WidgetProperty::string("off_label", "Label of the off state", std::nullopt), "Off"));
  metadata.notes.push_back("Reads the value as a boolean without `type=`; the value is the Lua literal true or false.");
  metadata.notes.push_back("Only the words true and false are accepted as new values (not yes, 1 or True).");
  metadata.examples.push_back(
      {"Tab Bar Switch", "Show or hide the tab bar", "-- @ui:toggle", "config.enable_tab_bar = false"});
  return metadata;
}

// weight and italic get no default_value, so they serialise as absent. The notes list which font
// expressions can be edited and which cannot.
WidgetMetadata CoreWidgets::font() {
  WidgetMetadata metadata = WidgetMetadata::new_(
      "font", "Font", "A font family chooser for a wezterm.font or wezterm.font_with_fallback value", "Appearance");
  metadata.properties.push_back(WidgetProperty::string("weight", "Weight shown beside the family", std::size_t{100}));
  metadata.properties.push_back(WidgetProperty::boolean("italic", "Whether the face is italic"));
  metadata.notes.push_back("Only the family is edited; weight, italic and every other argument stay as written.");
  metadata.notes.push_back(
      "Editable: a string-literal family in wezterm.font(\"X\"), wezterm.font(\"X\", {weight=..., italic=...}), "
      "the first family of wezterm.font_with_fallback({\"X\", ...}) and of "
      "wezterm.font_with_fallback({{family=\"X\", ...}, ...}).");
  metadata.notes.push_back("Not editable: a family built by concatenation or held in a variable.");
  metadata.notes.push_back("A family may not be empty or contain control characters.");
  metadata.examples.push_back({"Terminal Font", "Choose the font family", "-- @ui:font",
                               "config.font = wezterm.font(\"JetBrains Mono\", { weight = \"Bold\" })"});
  return metadata;
}

// The one parameter, allow_custom, defaults to false. The notes describe exact name matching and
// when unknown names are refused.
WidgetMetadata CoreWidgets::color_scheme() {
  WidgetMetadata metadata = WidgetMetadata::new_(
      "color_scheme", "Color Scheme", "A chooser of WezTerm's built-in colour schemes, with each scheme's palette",
      "Theme");
  metadata.properties.push_back(
      with_default(WidgetProperty::boolean("allow_custom", "Allow names that are not known colour schemes"), false));
  metadata.notes.push_back(
      "Accepts every built-in scheme name and alias (see `dialsmith schemes`) and the names of schemes the "
      "configuration defines itself.");
  metadata.notes.push_back("Names are matched exactly, as WezTerm does; an unknown name is refused with the nearest "
                           "names unless allow_custom=true.");
  metadata.examples.push_back(
      {"Color Scheme", "Choose a built-in colour scheme", "-- @ui:color_scheme", "config.color_scheme = \"Dracula\""});
  return metadata;
}

// Calls each maker once in a fixed order, which the tests check as the registration order. Each
// record is keyed by its own widget_type.
std::vector<std::pair<std::string, WidgetMetadata>> CoreWidgets::all() {
  std::vector<std::pair<std::string, WidgetMetadata>> records;
  // Seven matches the seven makers in the list below; a longer list still works but reallocates
  // the vector.
  records.reserve(7);
  // The braced list of addresses deduces a std::initializer_list of plain function pointers, so
  // every maker must take no arguments and return a WidgetMetadata by value.
  for (WidgetMetadata (*make)() :
       {&slider, &select, &color_picker, &theme_selector, &toggle, &font, &color_scheme}) {
    WidgetMetadata metadata = make();
    // The key is copied in its own statement, before the record is moved. Taking it inside the
    // emplace_back call could read widget_type from a record that has already been moved.
    std::string key = metadata.widget_type;
    records.emplace_back(std::move(key), std::move(metadata));
  }
  return records;
}

}  // namespace dialsmith_core::widgets::metadata
