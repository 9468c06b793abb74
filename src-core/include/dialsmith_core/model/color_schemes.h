// WezTerm's built-in colour schemes, made at build time from
// data/wezterm-color-schemes.json (refreshing the data means replacing that
// file). Each scheme credits its author and origin; ship those credits.
//
//   - the data is compiled in: nothing is read or parsed at start-up and every
//     view points into static storage;
//   - color_schemes() keeps the data file's order;
//   - find_color_scheme() matches names and aliases exactly, case and all, as
//     WezTerm does; a scheme's own name wins over another scheme's alias of
//     the same spelling ("3024 Day (Gogh)" is both);
//   - colours are the data's strings: "#rrggbb" mostly, "rgba(...)" for a few
//     selection colours; a colour the scheme does not set is empty.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/widgets/kinds/color_scheme.h"

namespace dialsmith_core::model {

struct ColorScheme {
  std::string_view name;
  std::span<const std::string_view> aliases;  // other names WezTerm accepts for it
  bool dark = false;                          // background luminance below 0.18
  std::string_view background;
  std::string_view foreground;
  std::string_view cursor_bg;      // empty when unset
  std::string_view cursor_fg;      // empty when unset
  std::string_view cursor_border;  // empty when unset (the current data never sets it)
  std::string_view selection_bg;   // empty when unset
  std::string_view selection_fg;   // empty when unset
  std::array<std::string_view, 8> ansi;     // black, red, green, yellow, blue, magenta, cyan, white
  std::array<std::string_view, 8> brights;
  std::string_view author;  // empty when the data names none
  std::string_view origin;  // URL of the collection it comes from
};

// Every built-in scheme, in the data file's order.
std::span<const ColorScheme> color_schemes();

// The scheme named or aliased exactly `name`, or nullptr. Binary search.
const ColorScheme* find_color_scheme(std::string_view name);

// Up to `max` scheme names and aliases close to `name`: those equal to it
// ignoring ASCII case first, then the nearest by edit distance, at most a
// third of the name's length away (at least 1, at most 5). Ties keep the data
// order, names before aliases.
std::vector<std::string_view> nearest_scheme_names(std::string_view name, std::size_t max = 3);

// The whole catalogue as one compact JSON array, one object per scheme in
// color_schemes() order: {"name":..,"aliases":[..],"dark":..,"background":..,
// "foreground":..,"cursor_bg":..,...,"ansi":[8],"brights":[8],"author":..,
// "origin":..}. Colours a scheme does not set and a missing author are null.
std::string color_schemes_json();

// This catalogue as the colour scheme widget reads it (built-in names and
// aliases, palettes); start-up installs it with
// widgets::implementations::color_scheme::install_builtin_catalogue. Static
// storage; safe from any thread.
const widgets::implementations::color_scheme::SchemeCatalogue& widget_scheme_catalogue();

}  // namespace dialsmith_core::model
