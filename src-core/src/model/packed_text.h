// How the generated data tables (data/gen_*.py) hold their texts: every text
// is an offset and a length into one of a few character arrays, so the
// tables hold no pointers and the program relocates none of them at
// start-up. Readers turn them into views once, on first use.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace dialsmith_core::model::detail {

struct TextRef {
  std::uint32_t chunk;
  std::uint32_t offset;
  std::uint32_t length;
};

// The text `ref` names in `texts`, the character arrays of its table.
inline std::string_view text_of(std::span<const std::string_view> texts, TextRef ref) {
  return texts[ref.chunk].substr(ref.offset, ref.length);
}

}  // namespace dialsmith_core::model::detail
