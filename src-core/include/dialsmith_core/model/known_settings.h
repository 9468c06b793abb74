// The WezTerm settings dialsmith knows how to tune, compiled into the library.
//
// Contract:
//   - A setting is named by its path below the configuration table:
//     "font_size", "colors.foreground", "window_padding.left".
//   - Each known setting says which control suits it: a slider (range, step,
//     whole numbers or not), a select (its exact values, and whether other
//     texts are allowed), a colour picker (six-digit hex), or no control at all
//     (booleans, for which no control kind exists yet, and settings whose
//     values are tables or deprecated).
//   - The ranges are sensible tuning ranges, not WezTerm's limits; a caller
//     that must show a value outside one widens it.
//   - Select options and tooltips never hold a double quote, and options never
//     a comma, so both can be written into a decorator as they are.
#pragma once

#include <span>
#include <string_view>

namespace dialsmith_core::settings {

enum class Control {
  Slider,
  Select,
  ColorPicker,
  Boolean,  // a true/false setting: no control kind for it yet
  None,     // a table, an argv list or a deprecated setting
};

struct KnownSetting {
  std::string_view name;
  Control control = Control::None;
  // Sliders.
  double min = 0;
  double max = 0;
  double step = 0;
  bool integer = false;  // WezTerm refuses a float such as 80.0 for it
  // Selects: the values, joined by ", ".
  std::string_view options;
  bool allow_custom = false;
  std::string_view tooltip;
};

// Every known setting, in the order of the reference table it was built from.
std::span<const KnownSetting> known_settings();

// The setting called `name`, or nullptr.
const KnownSetting* find_setting(std::string_view name);

// Whether some known setting lies inside the table `name` ("colors",
// "window_padding"): the key of a table that holds settings, not a setting.
bool is_settings_table(std::string_view name);

}  // namespace dialsmith_core::settings
