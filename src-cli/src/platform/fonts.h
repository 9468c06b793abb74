// The font families installed on this system, for the font picker of
// `serve` and for telling a user that a family their configuration names is
// not installed.
//
// The list is read once per process, on first use, and kept: asking the
// system (fontconfig on Linux) takes tens of milliseconds. Both functions are
// safe to call from any thread. A system without a font service, or one that
// fails, has no installed families: the list is empty and nothing is installed.
// A port to another system implements `system_font_families` alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dialsmith::platform {

struct FontFamily {
  std::string name;
  // Every character cell the same width (fontconfig's mono, dual or char-cell spacing).
  bool monospaced = false;

  bool operator==(const FontFamily&) const = default;
};

// Sorted by name (ignoring ASCII case, then by bytes), one entry per name
// ignoring ASCII case; a family is monospaced when any of its faces is.
const std::vector<FontFamily>& installed_font_families();

// Whether an installed family has this name, ignoring ASCII case (as
// WezTerm's font matching does).
bool is_font_installed(std::string_view family);

// The system's families as it lists them, one entry per face and name, in
// any order: what each system's file implements.
std::vector<FontFamily> system_font_families();

// Sorts and merges a raw list as `installed_font_families` presents it.
std::vector<FontFamily> normalized_font_families(std::vector<FontFamily> families);

}  // namespace dialsmith::platform
