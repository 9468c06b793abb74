// "Did you mean" for names: one rule for every list of names we suggest from
// (settings, colour schemes, a widget's own options), so all suggest alike.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace dialsmith_core::text {

// Up to `max` of `candidates` close to `name`: those equal to it ignoring
// ASCII case first, then by optimal-string-alignment distance (ASCII case
// ignored), nearest first, within max(1, min(5, size/3)) edits. Ties keep
// candidate order; a candidate listed twice is suggested once.
std::vector<std::string_view> nearest_names(std::string_view name,
                                            std::span<const std::string_view> candidates,
                                            std::size_t max);

// The edit distance nearest_names() uses, or `limit + 1` once it is known to
// exceed `limit`.
std::size_t bounded_distance(std::string_view a, std::string_view b, std::size_t limit);

}  // namespace dialsmith_core::text
