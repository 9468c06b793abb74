/*
 * Suggests candidate names close to a given name. bounded_distance computes a case-insensitive
 * optimal-string-alignment distance, which counts insertions, deletions, substitutions and swaps
 * of neighbouring characters, and gives up as soon as the result must exceed a limit.
 * nearest_names scores each candidate with it, putting case-insensitive equals at distance 0, and
 * returns the closest ones ordered by distance and then by their position among the candidates,
 * without repeating a text. Case folding covers the ASCII letters A to Z only.
 */
#include "dialsmith_core/text/name_suggestions.h"

#include <algorithm>
#include <string>

namespace dialsmith_core::text {
namespace {

// Only A to Z are lowered; every other byte, including each byte of a multi-byte UTF-8 character,
// is compared as it is.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

std::size_t bounded_distance(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // A length gap larger than the limit already needs that many insertions or deletions, so the
  // table is skipped; limit + 1 is the "too far" answer on every exit.
  if ((n > m ? n - m : m - n) > limit) return limit + 1;
  // Three rows of the optimal-string-alignment table: the one before the
  // previous is needed for swaps of neighbouring characters.
  std::vector<std::size_t> before(m + 1), previous(m + 1), current(m + 1);
  for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    current[0] = i;
    std::size_t row_min = current[0];
    for (std::size_t j = 1; j <= m; ++j) {
      const bool same = fold(a[i - 1]) == fold(b[j - 1]);
      std::size_t d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // A swap of neighbouring characters costs one edit: for "ab" against "ba", cell (2,2) takes
      // before[0] + 1 = 1 instead of 2.
      if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1])) {
        d = std::min(d, before[j - 2] + 1);
      }
      current[j] = d;
      row_min = std::min(row_min, d);
    }
    // Every later cell is at least the smallest of this row.
    if (row_min > limit) return limit + 1;
    // Rotates the rows without copying: before takes the old previous row, previous the new
    // current row, and the old before becomes scratch space for the next row.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  // After the final swap, previous holds the last row; for an empty a it is still row 0, so the
  // result is m, capped at limit + 1.
  return std::min(previous[m], limit + 1);
}

std::vector<std::string_view> nearest_names(std::string_view name,
                                            std::span<const std::string_view> candidates,
                                            std::size_t max) {
  std::vector<std::string_view> out;
  if (max == 0) return out;
  // The tolerated distance is a third of the name's length, at least 1 and at most 5: a 6-byte
  // name allows 2, a 20-byte name 5, a 2-byte name 1.
  const std::size_t limit = std::max<std::size_t>(1, std::min<std::size_t>(5, name.size() / 3));
  struct Scored {
    std::size_t distance;  // 0: equal ignoring case
    std::size_t order;
    std::string_view text;
  };
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string_view candidate = candidates[i];
    if (equal_ignoring_case(name, candidate)) {
      scored.push_back({0, i, candidate});
      continue;
    }
    const std::size_t d = bounded_distance(name, candidate, limit);
    if (d <= limit) scored.push_back({d, i, candidate});
  }
  // std::sort is not stable, so order breaks ties explicitly and keeps the candidates' own order.
  std::sort(scored.begin(), scored.end(), [](const Scored& x, const Scored& y) {
    return x.distance != y.distance ? x.distance < y.distance : x.order < y.order;
  });
  for (const Scored& s : scored) {
    if (out.size() == max) break;
    // A text listed more than once among the candidates is returned once, at its best-ranked
    // place.
    if (std::find(out.begin(), out.end(), s.text) == out.end()) out.push_back(s.text);
  }
  return out;
}

}  // namespace dialsmith_core::text
