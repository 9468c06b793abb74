// Character properties and case mappings from the Unicode Character Database,
// for the text helpers only. The tables are generated at build time by
// data/unicode/gen_unicode_tables.py; each is sorted by code point and searched
// by binary search. Code points outside the tables have the defaults: general
// category Cn, no property, mapping to themselves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace dialsmith_core::text::unicode_tables {

// The order the generator writes; only names are relied on.
enum class GeneralCategory : std::uint8_t {
  Lu, Ll, Lt, Lm, Lo,
  Mn, Mc, Me,
  Nd, Nl, No,
  Pc, Pd, Ps, Pe, Pi, Pf, Po,
  Sm, Sc, Sk, So,
  Zs, Zl, Zp,
  Cc, Cf, Cs, Co, Cn,
};

// From `first` up to the next run's first code point, all share `category`.
struct CategoryRun {
  char32_t first;
  GeneralCategory category;
};

struct Range {
  char32_t first;
  char32_t last;
};

struct SimpleMapping {
  char32_t code_point;
  std::int32_t delta;
};

// A mapping to two or three code points, padded with zeros.
struct FullMapping {
  char32_t code_point;
  char32_t to[3];
};

extern const std::span<const CategoryRun> category_runs;
extern const std::span<const Range> white_space;
extern const std::span<const Range> grapheme_extend;
extern const std::span<const Range> cased;
extern const std::span<const Range> case_ignorable;
extern const std::span<const SimpleMapping> simple_upper;
extern const std::span<const SimpleMapping> simple_lower;
// Unconditional mappings of SpecialCasing.txt longer than one code point.
extern const std::span<const FullMapping> full_upper;
extern const std::span<const FullMapping> full_lower;

inline GeneralCategory general_category(char32_t cp) {
  auto after = std::upper_bound(category_runs.begin(), category_runs.end(), cp,
                                [](char32_t c, const CategoryRun& run) { return c < run.first; });
  return after == category_runs.begin() ? GeneralCategory::Cn : (after - 1)->category;
}

inline bool contains(std::span<const Range> ranges, char32_t cp) {
  auto after = std::upper_bound(ranges.begin(), ranges.end(), cp,
                                [](char32_t c, const Range& range) { return c < range.first; });
  return after != ranges.begin() && cp <= (after - 1)->last;
}

// The simple (one code point) mapping; the code point itself when it has none.
inline char32_t map_simple(std::span<const SimpleMapping> mappings, char32_t cp) {
  auto it = std::lower_bound(mappings.begin(), mappings.end(), cp,
                             [](const SimpleMapping& m, char32_t c) { return m.code_point < c; });
  if (it == mappings.end() || it->code_point != cp) return cp;
  return static_cast<char32_t>(static_cast<std::int32_t>(cp) + it->delta);
}

inline const FullMapping* find_full(std::span<const FullMapping> mappings, char32_t cp) {
  auto it = std::lower_bound(mappings.begin(), mappings.end(), cp,
                             [](const FullMapping& m, char32_t c) { return m.code_point < c; });
  return it != mappings.end() && it->code_point == cp ? &*it : nullptr;
}

}  // namespace dialsmith_core::text::unicode_tables
