// The annotate engine (contract in annotate.h). The configuration's
// assignments with their setting paths (model/setting_paths.h) are looked up
// in the WezTerm reference; each gets its decorator or the reason it gets
// none; then the decorators and markers are inserted.
#include "dialsmith_core/annotate/annotate.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotate_decorator.h"
#include "dialsmith_core/lua/source_lines.h"
#include "dialsmith_core/lua/font_call.h"
#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/model/setting_paths.h"
#include "dialsmith_core/model/settings_reference.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::annotate {

namespace {

using lua::SourceLine;


std::string_view indentation(std::string_view content) {
  return content.substr(0, std::min(content.find_first_not_of(" \t"), content.size()));
}

// The 1-based lines a decorator applies to, paired as the scanner pairs them.
std::set<std::size_t> decorated_lines(std::string_view text) {
  std::set<std::size_t> decorated;
  parser::for_each_paired_line(text, [&](std::size_t line) { decorated.insert(line); });
  return decorated;
}

// Whether a font value is a call whose family the font widget can edit.
bool font_family_editable(std::string_view text, std::string_view value) {
  const std::size_t value_end = static_cast<std::size_t>(value.data() - text.data()) + value.size();
  return lua::editable_font_call(text, value, value_end).has_value();
}

// A settings table the reference describes entry by entry (`colors`,
// `window_padding`): its own line gets no decorator, its entries do.
bool is_settings_table(std::string_view path) { return model::is_reference_table(path); }

// Inside a table of its own shape (`keys`, `set_environment_variables`), keys
// are data, not settings.
bool inside_free_form_table(const model::SettingAssignment& a) {
  if (a.key.find('.') != std::string::npos || a.table.empty()) return false;
  for (std::string_view table = a.table;;) {
    if (const model::SettingReference* parent = model::find_setting_reference(table)) {
      return !is_settings_table(table) && parent->type != model::SettingType::Font;
    }
    const std::size_t dot = table.rfind('.');
    if (dot == std::string_view::npos) return false;
    table = table.substr(0, dot);
  }
}

struct Candidate {
  const model::SettingAssignment* assignment = nullptr;
  detail::Decorator decorator;
};

// The line ending for a line inserted at `line`: its own, or for a last line
// without one, the nearest line end above it ("\n" when there is none).
std::string_view ending_for(const std::vector<SourceLine>& lines, const model::SettingAssignment& line) {
  for (std::size_t i = line.line; i-- > 0;) {
    if (!lines[i].ending.empty()) return lines[i].ending;
  }
  return "\n";
}

struct Insertion {
  std::size_t offset = 0;
  std::string text;
};

// The lines the scanner reads: with markers, those between them; without,
// every line (markers are then added around the decorated ones).
struct Region {
  bool has_markers = false;
  std::size_t first = 1;  // 1-based, inclusive
  std::size_t last = 0;
  bool contains(std::size_t line) const { return line >= first && line <= last; }
};

Result<Region> tuner_region(std::string_view text, std::size_t line_count) {
  const std::size_t start = text.find(parser::TUNER_START_MARKER);
  const std::size_t end = text.find(parser::TUNER_END_MARKER);
  if (start == std::string_view::npos && end != std::string_view::npos) {
    return fail(DialsmithError::config("The file has a tuner end marker but no start marker"));
  }
  if (start != std::string_view::npos && end == std::string_view::npos) {
    return fail(DialsmithError::config("The file has a tuner start marker but no end marker"));
  }
  if (start == std::string_view::npos) return Region{.has_markers = false, .first = 1, .last = line_count};
  if (start >= end) return fail(DialsmithError::config("Invalid tuner marker positions"));
  const auto line_of = [&](std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
  };
  return Region{.has_markers = true, .first = line_of(start) + 1, .last = line_of(end) - 1};
}

// The decorator an assignment gets, or why it gets none; nullopt for an
// assignment that is no setting of its own to report (a free-form table's
// data, a settings table's opening line, an unknown key outside the region).
using Choice = std::optional<std::expected<detail::Decorator, SkipReason>>;

Choice choose(std::string_view text, const Region& region, const std::set<std::size_t>& decorated,
              const model::SettingAssignment& a) {
  using Skip = std::unexpected<SkipReason>;
  if (inside_free_form_table(a)) return std::nullopt;
  // A table the reference describes entry by entry, opened or made empty
  // here: its entries are the settings.
  if (is_settings_table(a.path) && (a.opens_table || a.value.starts_with("{}"))) return std::nullopt;
  const model::SettingReference* setting = model::find_setting_reference(a.path);
  if (!region.contains(a.line)) {
    if (setting) return Skip(SkipReason::OutsideRegion);
    return std::nullopt;
  }
  if (decorated.contains(a.line)) return Skip(SkipReason::Decorated);
  if (!setting) return Skip(model::removed_setting_note(a.path) ? SkipReason::Removed : SkipReason::Unknown);
  const bool font = setting->type == model::SettingType::Font;
  if (!font && (is_settings_table(a.path) || setting->type == model::SettingType::Table ||
                setting->type == model::SettingType::Array || setting->type == model::SettingType::Function)) {
    return Skip(SkipReason::Table);
  }
  if (!a.paired) return Skip(SkipReason::NotPaired);
  if (a.continues) return Skip(SkipReason::MultiLine);
  if (font) {
    if (!font_family_editable(text, a.value)) return Skip(SkipReason::Expression);
    return detail::font_decorator(*setting);
  }
  const auto literal = lua::read_literal(a.value);
  if (!literal) return Skip(SkipReason::Expression);
  if (literal->kind == lua::LiteralKind::Boolean && setting->type != model::SettingType::Boolean) {
    return Skip(SkipReason::Boolean);
  }
  return detail::decorator_for(*setting, *literal);
}

// The lines to insert for the chosen assignments: each one's decorator
// above it, with its indentation and line ending, and the markers around
// them all when the file has none.
std::vector<Insertion> insertions_for(const std::vector<Candidate>& candidates, const std::vector<SourceLine>& lines,
                                      std::size_t text_size, bool has_markers) {
  std::vector<Insertion> insertions;
  for (const Candidate& c : candidates) {
    const model::SettingAssignment& line = *c.assignment;
    const std::string indent(indentation(line.content));
    const std::string ending(ending_for(lines, line));
    if (!has_markers && &c == &candidates.front()) {
      insertions.push_back({line.line_begin, indent + std::string(parser::TUNER_START_MARKER) + ending});
    }
    insertions.push_back({line.line_begin, indent + c.decorator.text + ending});
  }
  if (!has_markers && !candidates.empty()) {
    const model::SettingAssignment& line = *candidates.back().assignment;
    const std::string marker = std::string(indentation(line.content)) + std::string(parser::TUNER_END_MARKER);
    if (line.ending.empty()) {
      // The last line has no line end: the marker follows it after the file's
      // line end, and the new last line (the marker) has none.
      insertions.push_back({text_size, std::string(ending_for(lines, line)) + marker});
    } else {
      insertions.push_back(
          {line.line_begin + line.content.size() + line.ending.size(), marker + std::string(line.ending)});
    }
  }
  return insertions;
}

// The text with the insertions (ascending offsets, those at one offset in
// order), and the 1-based line each inserted line has in it.
void apply(std::string_view text, const std::vector<Insertion>& insertions, AnnotateResult& result) {
  std::size_t copied = 0;
  std::size_t line_number = 1;
  for (const Insertion& insertion : insertions) {
    const std::string_view before = text.substr(copied, insertion.offset - copied);
    result.text.append(before);
    line_number += static_cast<std::size_t>(std::ranges::count(before, '\n'));
    const bool joins = insertion.offset == text.size() && !text.empty() && !text.ends_with('\n');
    result.added_lines.push_back(joins ? line_number + 1 : line_number);
    result.text.append(insertion.text);
    line_number += static_cast<std::size_t>(std::ranges::count(insertion.text, '\n'));
    copied = insertion.offset;
  }
  result.text.append(text.substr(copied));
}

}  // namespace

Result<AnnotateResult> annotate(std::string_view text) {
  const std::vector<SourceLine> lines = lua::split_lines(text);
  const Result<Region> region = tuner_region(text, lines.size());
  if (!region) return fail(region.error());

  const std::vector<model::SettingAssignment> assignments = model::find_setting_assignments(text);
  const std::set<std::size_t> decorated = decorated_lines(text);
  AnnotateResult result;
  std::vector<Candidate> candidates;
  for (const model::SettingAssignment& a : assignments) {
    Choice choice = choose(text, *region, decorated, a);
    if (!choice) continue;
    if (!*choice) {
      result.skipped.push_back(Skipped{.key = a.key, .line = a.line, .reason = choice->error()});
      continue;
    }
    result.annotated.push_back(Annotated{.key = a.key,
                                         .setting = a.path,
                                         .line = a.line,
                                         .control = (*choice)->control,
                                         .decorator = (*choice)->text});
    candidates.push_back(Candidate{.assignment = &a, .decorator = std::move(**choice)});
  }
  std::ranges::sort(result.skipped, {}, &Skipped::line);
  result.markers_added = !region->has_markers && !candidates.empty();
  apply(text, insertions_for(candidates, lines, text.size(), region->has_markers), result);
  return result;
}

std::string_view reason_text(SkipReason reason, bool plural) {
  switch (reason) {
    case SkipReason::Boolean: return plural ? "booleans" : "boolean";
    case SkipReason::Expression: return plural ? "calls or expressions" : "call or expression";
    case SkipReason::MultiLine: return plural ? "values over several lines" : "value over several lines";
    case SkipReason::Unknown: return plural ? "unknown settings" : "unknown setting";
    case SkipReason::NoControl: return plural ? "settings without a control" : "setting without a control";
    case SkipReason::Decorated: return "already decorated";
    case SkipReason::ColorNotation: return plural ? "colours not written #rrggbb" : "colour not written #rrggbb";
    case SkipReason::WrongType: return plural ? "values of another type" : "value of another type";
    case SkipReason::Unwritable: return plural ? "values a decorator cannot hold" : "value a decorator cannot hold";
    case SkipReason::SharedKey: return plural ? "keys shared with another setting" : "key shared with another setting";
    case SkipReason::NotPaired: return plural ? "not written 'key = value'" : "not written 'key = value'";
    case SkipReason::OutsideRegion: return "outside the tuner region";
    case SkipReason::Table: return plural ? "tables or functions" : "table or function";
    case SkipReason::Removed: return plural ? "settings WezTerm no longer has" : "setting WezTerm no longer has";
  }
  return {};
}

std::string_view reason_id(SkipReason reason) {
  switch (reason) {
    case SkipReason::Boolean: return "boolean";
    case SkipReason::Expression: return "expression";
    case SkipReason::MultiLine: return "multi_line";
    case SkipReason::Unknown: return "unknown_setting";
    case SkipReason::NoControl: return "no_control";
    case SkipReason::Decorated: return "already_decorated";
    case SkipReason::ColorNotation: return "colour_notation";
    case SkipReason::WrongType: return "wrong_type";
    case SkipReason::Unwritable: return "not_writable";
    case SkipReason::SharedKey: return "shared_key";
    case SkipReason::NotPaired: return "not_paired";
    case SkipReason::OutsideRegion: return "outside_region";
    case SkipReason::Table: return "table";
    case SkipReason::Removed: return "removed_setting";
  }
  return {};
}

}  // namespace dialsmith_core::annotate

namespace dialsmith_core::annotate {

std::string_view control_id(Control control) {
  switch (control) {
    case Control::Slider: return "slider";
    case Control::Select: return "select";
    case Control::ColorPicker: return "color_picker";
    case Control::Toggle: return "toggle";
    case Control::Font: return "font";
    case Control::ColorScheme: return "color_scheme";
  }
  return {};
}

}  // namespace dialsmith_core::annotate
