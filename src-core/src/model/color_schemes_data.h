// The tables data/gen_color_schemes.py writes into the build directory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dialsmith_core/model/color_schemes.h"
#include "packed_text.h"

namespace dialsmith_core::model::detail {

// One name or alias and the scheme it selects.
struct SchemeKey {
  std::string_view key;
  std::uint32_t index;  // into color_scheme_table()
  bool alias;
};

// In the data file's order. Made from the packed tables below on first use.
std::span<const ColorScheme> color_scheme_table();
// Every name and alias once, sorted by key (byte order); where a name and
// another scheme's alias are spelled alike, the name's entry is kept.
std::span<const SchemeKey> color_scheme_keys();

// The generated tables (see packed_text.h).
struct PackedScheme {
  TextRef name;
  std::uint32_t first_alias;  // into packed_scheme_aliases()
  std::uint32_t alias_count;
  bool dark;
  TextRef colours[7];  // background, foreground, cursor_bg, cursor_fg, cursor_border, selection_bg, selection_fg
  TextRef ansi[8];
  TextRef brights[8];
  TextRef author;
  TextRef origin;
};

struct PackedKey {
  TextRef key;
  std::uint32_t index;
  bool alias;
};

std::span<const std::string_view> packed_scheme_texts();
std::span<const TextRef> packed_scheme_aliases();
std::span<const PackedScheme> packed_schemes();
std::span<const PackedKey> packed_scheme_keys();

}  // namespace dialsmith_core::model::detail
