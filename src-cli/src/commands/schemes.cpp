// `schemes`: WezTerm's built-in colour schemes, filtered by darkness and by a
// case-insensitive piece of a name or alias. Text lists one scheme a line
// (with a strip of its 16 ANSI colours when colour is on); JSON lists the
// palettes and the credits each scheme carries.
#include <algorithm>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/logging.h"
#include "app/output.h"
#include "commands/commands.h"
#include "dialsmith_core/model/color_schemes.h"
#include "dialsmith_core/text/json_writer.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith::commands {
namespace {

using dialsmith_core::model::ColorScheme;

// The darkness filter applies only when one was asked for. The pattern is then found as a
// substring of the lowercased name or of any lowercased alias, so "dark" matches "Some Dark
// Theme". lowered_pattern must already be lowercase.
bool matches(const ColorScheme& scheme, const cli::SchemesArgs& args, const std::string& lowered_pattern) {
  if (args.dark && scheme.dark != *args.dark) return false;
  // With no pattern, each scheme that passed the darkness check is listed.
  if (!args.pattern) return true;
  const auto contains = [&](std::string_view name) {
    return dialsmith_core::text::to_lower(name).find(lowered_pattern) != std::string::npos;
  };
  return contains(scheme.name) || std::ranges::any_of(scheme.aliases, contains);
}

// An empty text becomes JSON null rather than "", so scripts see a missing background, foreground,
// author or origin as absent.
void string_member(dialsmith_core::json::JsonWriter& writer, std::string_view key, std::string_view text) {
  writer.key(key);
  if (text.empty()) {
    writer.null();
  } else {
    writer.string(text);
  }
}

// Each element is written as a JSON string in range order; an empty range gives [].
template <typename Range>
void strings_member(dialsmith_core::json::JsonWriter& writer, std::string_view key, const Range& texts) {
  writer.key(key);
  writer.begin_array();
  for (std::string_view text : texts) writer.string(text);
  writer.end_array();
}

// The whole array is built in the writer and printed as one line; an empty list prints [].
void print_json(const std::vector<const ColorScheme*>& schemes) {
  dialsmith_core::json::JsonWriter writer;
  writer.begin_array();
  for (const ColorScheme* s : schemes) {
    writer.begin_object();
    writer.key("name");
    writer.string(s->name);
    strings_member(writer, "aliases", s->aliases);
    writer.key("dark");
    writer.boolean(s->dark);
    string_member(writer, "background", s->background);
    string_member(writer, "foreground", s->foreground);
    strings_member(writer, "ansi", s->ansi);
    strings_member(writer, "brights", s->brights);
    string_member(writer, "author", s->author);
    string_member(writer, "origin", s->origin);
    writer.end_object();
  }
  writer.end_array();
  output::line(writer.take());
}

// "Name   dark  [strip]  (also: alias, ...)"; names padded to the longest listed.
void print_text(const std::vector<const ColorScheme*>& schemes) {
  // The width is counted in display columns, not bytes, so names with multi-byte or wide
  // characters still line up.
  std::size_t width = 0;
  for (const ColorScheme* s : schemes) width = std::max(width, console::display_width(s->name));
  const bool colour = console::colors_enabled();
  for (const ColorScheme* s : schemes) {
    std::string line = console::pad(s->name, width) + "  " + (s->dark ? "dark " : "light");
    // The strip is one two-space cell per colour, painted as its background: the ansi colours
    // first, then the brights.
    if (colour) {
      line += "  ";
      for (std::string_view c : s->ansi) line += console::paint_background("  ", c);
      for (std::string_view c : s->brights) line += console::paint_background("  ", c);
    }
    if (!s->aliases.empty()) {
      line += "  (also: ";
      for (std::size_t i = 0; i < s->aliases.size(); ++i) {
        if (i > 0) line += ", ";
        line += s->aliases[i];
      }
      line += ")";
    }
    // Trailing spaces of a light scheme without aliases would only be noise.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    output::line(line);
  }
}

}  // namespace

CommandResult handle_schemes(cli::SchemesArgs args) {
  // The pattern is lowercased once here rather than once per scheme. It stays empty without a
  // pattern, and matches then never reads it.
  const std::string lowered = args.pattern ? dialsmith_core::text::to_lower(*args.pattern) : std::string();
  std::vector<const ColorScheme*> listed;
  // Schemes are kept in the order the table gives them.
  for (const ColorScheme& scheme : dialsmith_core::model::color_schemes()) {
    if (matches(scheme, args, lowered)) listed.push_back(&scheme);
  }
  // JSON output is printed even when nothing matched, as an empty array, so scripts never receive
  // the text message.
  if (args.format == "json") {
    print_json(listed);
    return {};
  }
  if (listed.empty()) {
    // The user's pattern is escaped before it is echoed. Pattern x gives "No colour schemes match
    // 'x'"; with no pattern the line reads "No colour schemes to list".
    const std::string what = args.pattern ? " match '" + logging::escape_terminal_controls(*args.pattern) + "'" : "";
    output::line(console::paint("No colour schemes" + (what.empty() ? std::string(" to list") : what),
                                console::Style{}.yellow()));
    return {};
  }
  print_text(listed);
  return {};
}

}  // namespace dialsmith::commands
