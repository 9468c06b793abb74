// What dialsmith knows about WezTerm's settings: one SettingReference per
// top-level option and per described nested key ("window_padding.left",
// "colors.tab_bar.active_tab.bg_color"), made at build time from
// data/wezterm-settings.json (refreshing the data means replacing that file).
//
//   - the data is compiled in: no file is read and nothing is parsed; the
//     table is made from it on first use (a few microseconds, thread-safe),
//     and every view then points into static storage and lives for ever;
//   - settings_reference() is sorted by path (byte order), paths are unique;
//   - lookups are exact and case-sensitive, as WezTerm's own keys are;
//     nearest_setting_names() is the forgiving one, for "did you mean";
//   - nothing here allocates except that first use and the functions
//     returning std::string or std::vector, and nothing throws beyond
//     std::bad_alloc.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dialsmith_core::model {

// The data's own type words: boolean|integer|number|string|enum|color|font|
// table|array|function|other. "other" is a number in `unit` or a string with
// one of `units` as suffix ("1cell", "2px"); "font" is written with
// wezterm.font(...) and its default names the family.
enum class SettingType {
  Boolean,
  Integer,
  Number,
  String,
  Enum,
  Color,
  Font,
  Table,
  Array,
  Function,
  Other,
};

// How a default is written in default_text.
enum class DefaultKind {
  Unset,       // null in the data: WezTerm decides (see the description); text empty
  Boolean,     // "true" / "false"
  Number,      // the number as the data writes it: "80", "12.0"
  String,      // the string's own characters, without quotes
  Structured,  // a table or list, as compact JSON text: {"left":"1cell",...}
};

// A suggested slider range, not a WezTerm limit.
struct SliderRange {
  double min = 0;
  double max = 0;
  double step = 0;
};

// A default that replaces `default_text` on one platform.
struct PlatformDefault {
  std::string_view platform;  // "macos", "windows", "linux"
  std::string_view text;
  DefaultKind kind = DefaultKind::Unset;
};

struct SettingReference {
  std::string_view path;   // full dotted name: "colors.tab_bar.active_tab.bg_color"
  std::string_view label;  // the data's own label, if it gives one; see setting_label()
  SettingType type = SettingType::Other;
  bool integer = false;    // WezTerm's type is an integer: write 80, never 80.0
  std::string_view default_text;
  DefaultKind default_kind = DefaultKind::Unset;
  std::span<const PlatformDefault> platform_defaults;
  std::span<const std::string_view> values;  // enum values (or common flag sets); numbers as text ("35")
  std::span<const std::string_view> flags;   // flag names any |-joined set of which is valid
  std::string_view values_from;              // file listing the valid values ("wezterm-color-schemes.json")
  std::optional<SliderRange> slider;
  std::optional<double> hard_min;  // limits WezTerm enforces or documents
  std::optional<double> hard_max;
  std::string_view unit;                     // "ms", "px", "cells", ...
  std::span<const std::string_view> units;   // suffixes a string value may carry ("px", "pt", "cell", "%")
  std::string_view category;                 // "Window", "Fonts", "Colours", ...
  std::string_view description;              // one line
  std::string_view shape;                    // how a table, list or font value is built
  std::span<const std::string_view> platforms;  // empty: everywhere
  std::string_view since;                    // first WezTerm version, when known
  std::string_view docs;                     // documentation page URL as the data gives it; see documentation_url()
  bool deprecated = false;
  bool after_source_commit = false;          // newer than the source the data was taken from

  // A default a widget can show and write as one literal.
  constexpr bool default_is_literal() const {
    return default_kind == DefaultKind::Boolean || default_kind == DefaultKind::Number ||
           default_kind == DefaultKind::String;
  }
};

// Every described setting, sorted by path.
std::span<const SettingReference> settings_reference();

// The setting at exactly `path`, or nullptr. Binary search.
const SettingReference* find_setting_reference(std::string_view path);

// True when `path` holds described sub-settings: "colors", "colors.tab_bar",
// "window_padding", and "font" (whose sub-settings are the attributes of
// wezterm.font(...)).
bool is_reference_table(std::string_view path);

// For a name WezTerm no longer has ("font_antialias"), what happened to it.
std::optional<std::string_view> removed_setting_note(std::string_view name);

// Up to `max` setting paths close to `name`: paths equal to it ignoring ASCII
// case first, then the nearest by edit distance (a swap of neighbours counts
// one), nearest first, at most a third of the name's length away (at least 1,
// at most 5). Ties keep path order.
std::vector<std::string_view> nearest_setting_names(std::string_view name, std::size_t max = 3);

// A human label: the reference's label if it has one, else one made from the
// path. Each level's key becomes words ("window_background_opacity" ->
// "Window background opacity"; "bg"/"fg" read "background"/"foreground", and
// "color" after them is dropped, so "bg_color" -> "Background"; a few
// abbreviations keep their usual spelling: HSB, FPS, DPI, macOS, ...). Levels
// are joined with " › ", and only the last three levels are shown, so
// "colors.tab_bar.active_tab.bg_color" -> "Tab bar › Active tab › Background"
// while "colors.tab_bar.background" -> "Colors › Tab bar › Background".
// Works for paths the reference does not know, too.
std::string setting_label(std::string_view path);

// The documentation page: the reference's own URL; else that of the nearest
// enclosing setting that has one; else
// "https://wezterm.org/config/lua/config/<top-level name>.html".
std::string documentation_url(const SettingReference& reference);

}  // namespace dialsmith_core::model
