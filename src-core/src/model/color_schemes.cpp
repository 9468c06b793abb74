/*
 * Builds the colour scheme tables from the generated packed data on first use and serves them in
 * several shapes. The scheme table keeps the data file's order. A sorted key index maps each name
 * or alias to a table position for exact, case-sensitive lookup. The same table feeds the
 * nearest-name suggestions, the catalogue the colour scheme widget reads, and the compact JSON
 * catalogue. Every text is a string_view into the packed text pool, and each table is a
 * function-local static built once and then only read.
 */
#include "dialsmith_core/model/color_schemes.h"

#include <algorithm>
#include <vector>

#include "color_schemes_data.h"
#include "dialsmith_core/text/json_writer.h"
#include "name_suggestions.h"

namespace dialsmith_core::model {
namespace {

// Writes only the escaped key and its colon; the caller writes the value and any comma before the
// next member.
void append_key(std::string& out, std::string_view key) {
  json::append_json_string(out, key);
  out += ':';
}

// A colour or author the scheme leaves unset is null, not "".
void append_optional(std::string& out, std::string_view key, std::string_view text) {
  append_key(out, key);
  if (text.empty()) {
    out += "null";
  } else {
    json::append_json_string(out, text);
  }
}

// Range is any range whose elements convert to string_view. It is used both for an alias span and
// for the fixed eight-entry ansi and brights arrays; an empty range writes "[]".
template <typename Range>
void append_strings(std::string& out, std::string_view key, const Range& texts) {
  append_key(out, key);
  out += '[';
  bool first = true;
  for (std::string_view text : texts) {
    if (!first) out += ',';
    first = false;
    json::append_json_string(out, text);
  }
  out += ']';
}

}  // namespace

namespace detail {
namespace {

// Resolves a packed reference against this table's text pool by calling the detail overload that
// takes the pool.
std::string_view text_of(TextRef ref) { return detail::text_of(packed_scheme_texts(), ref); }

}  // namespace

std::span<const ColorScheme> color_scheme_table() {
  // All aliases sit in one vector so that each scheme can hold a subspan of it. The vector is
  // const and never resized, so those subspans stay valid, and it is initialised before schemes
  // within the same call.
  static const std::vector<std::string_view> aliases = [] {
    std::vector<std::string_view> out;
    out.reserve(packed_scheme_aliases().size());
    for (const TextRef ref : packed_scheme_aliases()) out.push_back(text_of(ref));
    return out;
  }();
  static const std::vector<ColorScheme> schemes = [] {
    std::vector<ColorScheme> out;
    out.reserve(packed_schemes().size());
    for (const PackedScheme& p : packed_schemes()) {
      ColorScheme s;
      s.name = text_of(p.name);
      // Example: first_alias 10 and alias_count 2 cover aliases[10] and aliases[11]; an
      // alias_count of 0 gives an empty span.
      s.aliases = std::span(aliases).subspan(p.first_alias, p.alias_count);
      s.dark = p.dark;
      // The colour indices follow the order of PackedScheme::colours; an unset colour resolves to
      // an empty view.
      s.background = text_of(p.colours[0]);
      s.foreground = text_of(p.colours[1]);
      s.cursor_bg = text_of(p.colours[2]);
      s.cursor_fg = text_of(p.colours[3]);
      s.cursor_border = text_of(p.colours[4]);
      s.selection_bg = text_of(p.colours[5]);
      s.selection_fg = text_of(p.colours[6]);
      for (std::size_t i = 0; i < 8; ++i) {
        s.ansi[i] = text_of(p.ansi[i]);
        s.brights[i] = text_of(p.brights[i]);
      }
      s.author = text_of(p.author);
      s.origin = text_of(p.origin);
      out.push_back(s);
    }
    return out;
  }();
  return schemes;
}

std::span<const SchemeKey> color_scheme_keys() {
  static const std::vector<SchemeKey> keys = [] {
    std::vector<SchemeKey> out;
    out.reserve(packed_scheme_keys().size());
    // The packed keys are copied in their stored, byte-sorted order, and find_color_scheme's
    // binary search depends on that order.
    for (const PackedKey& k : packed_scheme_keys()) out.push_back({text_of(k.key), k.index, k.alias});
    return out;
  }();
  return keys;
}

}  // namespace detail

std::span<const ColorScheme> color_schemes() { return detail::color_scheme_table(); }

const ColorScheme* find_color_scheme(std::string_view name) {
  const auto keys = detail::color_scheme_keys();
  // lower_bound stops at the first key not less than name, and only an equal key counts. So "Nord"
  // next to "nord", a trailing blank or an empty name all give nullptr.
  auto it = std::lower_bound(keys.begin(), keys.end(), name,
                             [](const detail::SchemeKey& k, std::string_view n) { return k.key < n; });
  if (it == keys.end() || it->key != name) return nullptr;
  return &detail::color_scheme_table()[it->index];
}

// The candidates are every name in table order, then every alias. A name spelled like another
// scheme's alias appears twice here, although the key index holds it once; ranking and the max cap
// are left to nearest_names.
std::vector<std::string_view> nearest_scheme_names(std::string_view name, std::size_t max) {
  const auto schemes = detail::color_scheme_table();
  std::vector<std::string_view> candidates;
  candidates.reserve(detail::color_scheme_keys().size());
  for (const ColorScheme& s : schemes) candidates.push_back(s.name);
  for (const ColorScheme& s : schemes) candidates.insert(candidates.end(), s.aliases.begin(), s.aliases.end());
  return detail::nearest_names(name, candidates, max);
}

// Written compactly by hand rather than through JsonWriter's pretty layout:
// the catalogue is sent whole to a browser, and one member per line would
// nearly triple its size. Strings still go through the writer's escaping.
namespace {

// A stateless adapter from the tables to the widget's interface; palette copies only the fields
// the widget shows.
class WidgetCatalogue final : public widgets::implementations::color_scheme::SchemeCatalogue {
 public:
  // Made on first use: start-up installs the catalogue, and most runs never
  // ask it for a name.
  std::span<const std::string_view> names() const override {
    // Built in the same order as nearest_scheme_names's candidates: all names first, then all
    // aliases.
    static const std::vector<std::string_view> names = [] {
      const auto schemes = detail::color_scheme_table();
      std::vector<std::string_view> out;
      out.reserve(detail::color_scheme_keys().size());
      for (const ColorScheme& s : schemes) out.push_back(s.name);
      for (const ColorScheme& s : schemes) out.insert(out.end(), s.aliases.begin(), s.aliases.end());
      return out;
    }();
    return names;
  }

  std::optional<widgets::implementations::color_scheme::SchemePalette> palette(
      std::string_view name) const override {
    // The lookup is exact, so each listed name yields a palette, and a differently cased name
    // yields nullopt.
    const ColorScheme* s = find_color_scheme(name);
    if (s == nullptr) return std::nullopt;
    widgets::implementations::color_scheme::SchemePalette palette;
    palette.dark = s->dark;
    palette.background = s->background;
    palette.foreground = s->foreground;
    // Cursor and selection take only the background colours; cursor_fg, cursor_border and
    // selection_fg are dropped.
    palette.cursor = s->cursor_bg;
    palette.selection = s->selection_bg;
    for (std::size_t i = 0; i < 8; ++i) {
      palette.ansi[i] = s->ansi[i];
      palette.brights[i] = s->brights[i];
    }
    return palette;
  }
};

}  // namespace

// Initialised on the first call, thread-safely as any function-local static; the reference stays
// valid for the rest of the program.
const widgets::implementations::color_scheme::SchemeCatalogue& widget_scheme_catalogue() {
  static const WidgetCatalogue catalogue;
  return catalogue;
}

std::string color_schemes_json() {
  std::string out;
  // 600 bytes per scheme is only a size estimate; the string still grows past it if a scheme needs
  // more.
  out.reserve(600 * detail::color_scheme_table().size());
  out += '[';
  bool first = true;
  for (const ColorScheme& s : detail::color_scheme_table()) {
    if (!first) out += ',';
    first = false;
    out += '{';
    append_key(out, "name");
    json::append_json_string(out, s.name);
    out += ',';
    append_strings(out, "aliases", s.aliases);
    out += ',';
    append_key(out, "dark");
    out += s.dark ? "true" : "false";
    // The seven colour members are written in a fixed order, and each empty one becomes null
    // through append_optional.
    const std::pair<std::string_view, std::string_view> colours[] = {
        {"background", s.background}, {"foreground", s.foreground},
        {"cursor_bg", s.cursor_bg},   {"cursor_fg", s.cursor_fg},
        {"cursor_border", s.cursor_border}, {"selection_bg", s.selection_bg},
        {"selection_fg", s.selection_fg},
    };
    for (const auto& [key, value] : colours) {
      out += ',';
      append_optional(out, key, value);
    }
    out += ',';
    append_strings(out, "ansi", s.ansi);
    out += ',';
    append_strings(out, "brights", s.brights);
    out += ',';
    append_optional(out, "author", s.author);
    out += ',';
    append_optional(out, "origin", s.origin);
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace dialsmith_core::model
