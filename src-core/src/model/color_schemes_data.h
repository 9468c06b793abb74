// The tables data/gen_color_schemes.py writes into the build directory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dialsmith_core/model/color_schemes.h"

namespace dialsmith_core::model::detail {

// One name or alias and the scheme it selects.
struct SchemeKey {
  std::string_view key;
  std::uint32_t index;  // into color_scheme_table()
  bool alias;
};

// In the data file's order.
std::span<const ColorScheme> color_scheme_table();
// Every name and alias once, sorted by key (byte order); where a name and
// another scheme's alias are spelled alike, the name's entry is kept.
std::span<const SchemeKey> color_scheme_keys();

}  // namespace dialsmith_core::model::detail
