/*
 * Turns the generated, packed settings tables into views built once on first use, and answers
 * lookups over them. Exact path lookups and removed-name lookups binary-search tables sorted by
 * name. Suggestions hand every path to a shared nearest-name helper. Labels and documentation
 * links fall back to text derived from the dotted path when the data holds none. Every returned
 * view points into function-local statics that last for the rest of the program.
 */
#include "dialsmith_core/model/settings_reference.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "name_suggestions.h"
#include "settings_reference_data.h"

namespace dialsmith_core::model {
namespace {

constexpr std::string_view kLevelSeparator = " \xE2\x80\xBA ";  // " › "
// A label derived from a path shows at most its last three levels:
// "colors.tab_bar.active_tab.bg_color" gives Tab bar, Active tab and Background, joined by
// kLevelSeparator.
constexpr std::size_t kLabelLevels = 3;
// Used by documentation_url only when neither the entry nor any of its parents carries its own
// page.
constexpr std::string_view kDocsBase = "https://wezterm.org/config/lua/config/";

// Words whose usual spelling is not "first letter up, the rest down".
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kWordSpellings{{
    {"ansi", "ANSI"},     {"bg", "background"}, {"csi", "CSI"},       {"dpi", "DPI"},
    {"egl", "EGL"},       {"fg", "foreground"}, {"fps", "FPS"},       {"freetype", "FreeType"},
    {"gpu", "GPU"},       {"harfbuzz", "HarfBuzz"}, {"hsb", "HSB"},   {"ime", "IME"},
    {"kde", "KDE"},       {"macos", "macOS"},   {"ms", "ms"},         {"opengl", "OpenGL"},
    {"ssh", "SSH"},       {"tls", "TLS"},       {"ui", "UI"},         {"url", "URL"},
    {"webgpu", "WebGPU"}, {"win32", "Win32"},   {"wsl", "WSL"},       {"x11", "X11"},
}};

// A linear scan, so kWordSpellings need not be sorted; a word missing from it comes back
// unchanged.
std::string_view spelled(std::string_view word) {
  for (const auto& [key, spelling] : kWordSpellings) {
    if (key == word) return spelling;
  }
  return word;
}

// One level's key as words: "active_tab" -> "Active tab", "bg_color" -> "Background".
std::string key_title(std::string_view key) {
  std::vector<std::string_view> words;
  // Splitting on underscores and skipping empty pieces means doubled, leading or trailing
  // underscores add no empty words. The loop runs while start <= size, so the piece after the last
  // underscore is kept.
  for (std::size_t start = 0; start <= key.size();) {
    std::size_t end = key.find('_', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) words.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  std::string out;
  bool first_word = true;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // "bg_color" names the background colour; "color" adds nothing there.
    if (words[i] == "color" && i > 0 && (words[i - 1] == "bg" || words[i - 1] == "fg")) continue;
    const std::string_view word = spelled(words[i]);
    if (!out.empty()) out += ' ';
    // A label starts with a capital unless its first word has its own
    // mixed-case spelling ("macOS").
    const bool all_lower = std::none_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const std::size_t at = out.size();
    out += word;
    // Only the first word is capitalised, and only when its spelling is all lower case. So
    // "max_fps" gives "Max FPS", while "bg" or "ms" as a first word become "Background" and "Ms".
    if (first_word && all_lower && out[at] >= 'a' && out[at] <= 'z') out[at] = static_cast<char>(out[at] - 'a' + 'A');
    first_word = false;
  }
  // Falls back to the key itself when no word survives, which happens for an empty key or one made
  // only of underscores.
  return out.empty() ? std::string(key) : out;
}

// Requires table to be sorted by key in byte order. lower_bound finds the first item not less than
// name, and the equality check turns a near miss into nullptr. The pointer returned aims into
// table.
template <typename T, typename Key>
const T* binary_find(std::span<const T> table, std::string_view name, Key key) {
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [&](const T& item, std::string_view n) { return key(item) < n; });
  return it != table.end() && key(*it) == name ? &*it : nullptr;
}

}  // namespace

namespace detail {
namespace {

std::string_view text(TextRef ref) { return text_of(packed_setting_texts(), ref); }

std::vector<std::string_view> texts_of(std::span<const TextRef> refs) {
  std::vector<std::string_view> out;
  out.reserve(refs.size());
  for (const TextRef ref : refs) out.push_back(text(ref));
  return out;
}

}  // namespace

// Made once, on first use (a few microseconds); every view then lives as
// long as the program.
std::span<const SettingReference> settings_table() {
  // Built before the settings table, because each row's values, flags, units and platforms are
  // spans into this vector.
  static const std::vector<std::string_view> lists = texts_of(packed_setting_lists());
  static const std::vector<PlatformDefault> platform_defaults = [] {
    std::vector<PlatformDefault> out;
    out.reserve(packed_platform_defaults().size());
    for (const PackedPlatformDefault& p : packed_platform_defaults()) out.push_back({text(p.platform), text(p.text), p.kind});
    return out;
  }();
  static const std::vector<SettingReference> table = [] {
    const auto run = [](std::uint32_t first, std::uint32_t count) {
      // A {first, count} run of the shared lists; subspan requires first plus count to lie within
      // lists, which the generated data must keep.
      return std::span<const std::string_view>(lists).subspan(first, count);
    };
    std::vector<SettingReference> out;
    out.reserve(packed_settings().size());
    for (const PackedSetting& p : packed_settings()) {
      SettingReference r;
      r.path = text(p.path);
      r.label = text(p.label);
      r.type = p.type;
      r.integer = p.integer;
      r.default_text = text(p.default_text);
      r.default_kind = p.default_kind;
      r.platform_defaults =
          std::span<const PlatformDefault>(platform_defaults).subspan(p.first_platform_default, p.platform_default_count);
      r.values = run(p.first_value, p.value_count);
      r.flags = run(p.first_flag, p.flag_count);
      r.values_from = text(p.values_from);
      // Optional fields are set only when the packed row marks them present, so an absent slider
      // or bound stays empty rather than zero.
      if (p.has_slider) r.slider = SliderRange{p.slider_min, p.slider_max, p.slider_step};
      if (p.has_hard_min) r.hard_min = p.hard_min;
      if (p.has_hard_max) r.hard_max = p.hard_max;
      r.unit = text(p.unit);
      r.units = run(p.first_unit, p.unit_count);
      r.category = text(p.category);
      r.description = text(p.description);
      r.shape = text(p.shape);
      r.platforms = run(p.first_platform, p.platform_count);
      r.since = text(p.since);
      r.docs = text(p.docs);
      r.deprecated = p.deprecated;
      r.after_source_commit = p.after_source_commit;
      out.push_back(r);
    }
    return out;
  }();
  // Rows keep the order of packed_settings, so the binary searches below rely on the generated
  // rows being sorted by path.
  return table;
}

std::span<const std::string_view> reference_tables() {
  static const std::vector<std::string_view> tables = texts_of(packed_reference_tables());
  return tables;
}

std::span<const RemovedSetting> removed_settings() {
  static const std::vector<RemovedSetting> removed = [] {
    std::vector<RemovedSetting> out;
    out.reserve(packed_removed_settings().size());
    for (const PackedRemoved& p : packed_removed_settings()) out.push_back({text(p.name), text(p.note)});
    return out;
  }();
  return removed;
}

}  // namespace detail

std::span<const SettingReference> settings_reference() { return detail::settings_table(); }

const SettingReference* find_setting_reference(std::string_view path) {
  return binary_find(detail::settings_table(), path, [](const SettingReference& r) { return r.path; });
}

bool is_reference_table(std::string_view path) {
  const auto tables = detail::reference_tables();
  // reference_tables must be sorted as well for this search to hold.
  return std::binary_search(tables.begin(), tables.end(), path);
}

std::optional<std::string_view> removed_setting_note(std::string_view name) {
  const auto* removed =
      binary_find(detail::removed_settings(), name, [](const detail::RemovedSetting& r) { return r.name; });
  if (removed == nullptr) return std::nullopt;
  return removed->note;
}

std::vector<std::string_view> nearest_setting_names(std::string_view name, std::size_t max) {
  const auto table = detail::settings_table();
  std::vector<std::string_view> paths;
  paths.reserve(table.size());
  // Every path is copied into a plain list on each call; ranking and the max limit are left to
  // nearest_names.
  for (const SettingReference& r : table) paths.push_back(r.path);
  return detail::nearest_names(name, paths, max);
}

std::string setting_label(std::string_view path) {
  // A label from the data wins. An empty one counts as missing, and the label is then derived from
  // the path.
  if (const SettingReference* r = find_setting_reference(path); r != nullptr && !r->label.empty()) {
    return std::string(r->label);
  }
  std::vector<std::string_view> levels;
  for (std::size_t start = 0;;) {
    const std::size_t dot = path.find('.', start);
    // Each dot yields one level, so an unknown path such as "my_plugin.some_key" still gets one
    // label part per level.
    levels.push_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // With four levels first is one, which drops the top level; with three or fewer, every level is
  // shown.
  const std::size_t first = levels.size() > kLabelLevels ? levels.size() - kLabelLevels : 0;
  std::string out;
  for (std::size_t i = first; i < levels.size(); ++i) {
    if (i > first) out += kLevelSeparator;
    out += key_title(levels[i]);
  }
  return out;
}

std::string documentation_url(const SettingReference& reference) {
  std::string_view path = reference.path;
  // Walks from the setting towards its top level, dropping the last level at each step, and
  // returns the first non-empty docs found. So "window_padding.left", with no page of its own,
  // takes its parent's.
  for (const SettingReference* r = &reference;;) {
    if (r != nullptr && !r->docs.empty()) return std::string(r->docs);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) break;
    path = path.substr(0, dot);
    r = find_setting_reference(path);
  }
  // Reached once the top-level name has been checked without finding a page, so path now holds
  // just that name.
  return std::string(kDocsBase) + std::string(path) + ".html";
}

}  // namespace dialsmith_core::model
