// What every system shares: the order, the merging and the per-process cache
// of the installed families.
#include "platform/fonts.h"

#include <algorithm>
#include <utility>

namespace dialsmith::platform {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// <0, 0, >0 as `a` sorts before, with or after `b`, ignoring ASCII case.
int compare_ignoring_case(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(ascii_lower(a[i]));
    const auto y = static_cast<unsigned char>(ascii_lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

std::vector<FontFamily> normalized_font_families(std::vector<FontFamily> families) {
  std::erase_if(families, [](const FontFamily& family) { return family.name.empty(); });
  std::sort(families.begin(), families.end(), [](const FontFamily& a, const FontFamily& b) {
    const int order = compare_ignoring_case(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  std::vector<FontFamily> merged;
  for (FontFamily& family : families) {
    if (!merged.empty() && compare_ignoring_case(merged.back().name, family.name) == 0) {
      merged.back().monospaced = merged.back().monospaced || family.monospaced;
      continue;
    }
    merged.push_back(std::move(family));
  }
  return merged;
}

const std::vector<FontFamily>& installed_font_families() {
  // A function-local static: built once, by the first caller, while any
  // other waits for it.
  static const std::vector<FontFamily> families = normalized_font_families(system_font_families());
  return families;
}

bool is_font_installed(std::string_view family) {
  const std::vector<FontFamily>& families = installed_font_families();
  const auto found = std::lower_bound(families.begin(), families.end(), family, [](const FontFamily& a, std::string_view b) {
    return compare_ignoring_case(a.name, b) < 0;
  });
  return found != families.end() && compare_ignoring_case(found->name, family) == 0;
}

}  // namespace dialsmith::platform
