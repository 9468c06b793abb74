// The annotate engine (contract in annotate.h). One pass over the lines finds
// the candidate assignments and why others are skipped; a second settles keys
// the scanner would confuse; then the decorators and markers are inserted.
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
#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::annotate {

namespace {

using lua::SourceLine;
using settings::Control;
using settings::KnownSetting;

constexpr std::string_view kAssignment = " = ";

bool is_identifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::ranges::all_of(s, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string_view indentation(std::string_view content) {
  return content.substr(0, std::min(content.find_first_not_of(" \t"), content.size()));
}

// As the scanner reads it: `config.colors = config.colors or {}` prepares a
// table for the line below and is skipped when pairing a decorator.
bool is_table_initialisation(std::string_view line) {
  return line.find(" = config.") != std::string_view::npos && line.ends_with(" or {}");
}

// "local NAME" or "NAME" -> NAME.
std::string_view assigned_name(std::string_view key) {
  if (key.starts_with("local ")) key = text::trim(key.substr(6));
  return key;
}

// The names of `return NAME` statements: the tables a configuration returns.
std::set<std::string, std::less<>> returned_names(const std::vector<SourceLine>& lines) {
  std::set<std::string, std::less<>> names;
  for (const SourceLine& line : lines) {
    std::string_view t = text::trim(line.content);
    if (!t.starts_with("return ")) continue;
    t = text::trim(t.substr(7));
    if (t.ends_with(';')) t = text::trim(t.substr(0, t.size() - 1));
    if (is_identifier(t)) names.emplace(t);
  }
  return names;
}

// The 1-based lines a decorator applies to, found as the scanner pairs them.
std::set<std::size_t> decorated_lines(const std::vector<SourceLine>& lines) {
  std::set<std::size_t> decorated;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!text::trim(lines[i].content).starts_with(parser::DECORATOR_PREFIX)) continue;
    std::size_t j = i + 1;
    while (j < lines.size() && text::trim(lines[j].content).empty()) ++j;
    while (j < lines.size() && is_table_initialisation(text::trim(lines[j].content))) ++j;
    if (j < lines.size()) decorated.insert(lines[j].number);
    i = j;  // the scanner never reads the paired line as a decorator
  }
  return decorated;
}

// An assignment the engine looked at: a key of a settings table or a
// builder-style `config.<path> = value`.
struct Assignment {
  const SourceLine* line = nullptr;
  std::string key;      // as the scanner reports it
  std::string setting;  // path below the configuration table
  std::string_view value;
  bool paired = true;      // written "key = value"
  bool continues = false;  // the value runs on below
  std::size_t depth = 0;   // how deep in settings tables (0: a top-level setting)
};

std::size_t nesting(std::string_view setting) {
  return static_cast<std::size_t>(std::ranges::count(setting, '.'));
}

// Splits a line that is not written "key = value" at its first lone "=", to
// tell the user why a known setting there gets no decorator.
std::optional<std::pair<std::string_view, std::string_view>> split_unpaired(std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '=') continue;
    const bool comparison = (i + 1 < t.size() && t[i + 1] == '=') ||
                            (i > 0 && (t[i - 1] == '=' || t[i - 1] == '~' || t[i - 1] == '<' || t[i - 1] == '>'));
    if (comparison) return std::nullopt;
    return std::pair{text::trim(t.substr(0, i)), text::trim(t.substr(i + 1))};
  }
  return std::nullopt;
}

struct Scan {
  std::vector<Assignment> assignments;
};

// Walks the lines, tracking brackets, and collects the assignments of
// settings: at the top level `VAR.path = value` for a configuration variable
// VAR; inside a settings table `key = value`.
Scan find_assignments(const std::vector<SourceLine>& lines) {
  const std::set<std::string, std::less<>> returned = returned_names(lines);
  std::set<std::string, std::less<>> builders = returned;
  builders.emplace("config");

  Scan scan;
  lua::LuaTracker tracker;
  for (const SourceLine& line : lines) {
    const bool in_text = tracker.in_text();
    std::optional<std::string> table;  // the settings path of the innermost open table
    const bool top_level = !in_text && tracker.open().empty();
    if (!in_text && !top_level && tracker.open().back().bracket == '{') table = tracker.open().back().settings_path;
    const lua::LuaTracker::LineEnd end = tracker.feed(line.content);
    if (in_text || (!top_level && !table)) continue;

    const std::string_view t = text::trim(line.content);
    const bool opens_table = end.opened == 1 && tracker.open().back().bracket == '{';
    std::string_view key;
    std::string_view value;
    bool paired = true;
    if (const std::size_t equal = t.find(kAssignment); equal != std::string_view::npos) {
      key = text::trim(t.substr(0, equal));
      value = text::trim(t.substr(equal + kAssignment.size()));
    } else if (auto split = split_unpaired(t)) {
      std::tie(key, value) = *split;
      paired = false;
    } else {
      if (top_level && opens_table && t.starts_with("return") && text::trim(t.substr(6)).starts_with('{')) {
        tracker.mark_settings_table("");
      }
      continue;
    }

    std::string setting;
    if (top_level) {
      if (paired && value.find("config_builder(") != std::string_view::npos && is_identifier(assigned_name(key))) {
        builders.emplace(assigned_name(key));
        continue;
      }
      if (paired && opens_table && value.starts_with('{') && returned.contains(assigned_name(key))) {
        tracker.mark_settings_table("");
        continue;
      }
      const std::size_t dot = key.find('.');
      if (dot == std::string_view::npos || !builders.contains(key.substr(0, dot))) continue;
      setting = std::string(key.substr(dot + 1));
    } else {
      if (!is_identifier(key)) continue;
      setting = table->empty() ? std::string(key) : *table + "." + std::string(key);
    }
    if (settings::is_settings_table(setting)) {
      if (paired && opens_table && value.starts_with('{')) tracker.mark_settings_table(setting);
      continue;  // the table itself is no setting
    }
    const std::size_t depth = nesting(setting);
    scan.assignments.push_back(Assignment{.line = &line,
                                          .key = std::string(key),
                                          .setting = std::move(setting),
                                          .value = value,
                                          .paired = paired,
                                          .continues = end.continues,
                                          .depth = depth});
  }
  return scan;
}

struct Candidate {
  const Assignment* assignment = nullptr;
  const KnownSetting* setting = nullptr;
  std::string decorator;
};

// The line ending for a line inserted at `line`: its own, or for a last line
// without one, the nearest line end above it ("\n" when there is none).
std::string_view ending_for(const std::vector<SourceLine>& lines, const SourceLine& line) {
  for (std::size_t i = line.number; i-- > 0;) {
    if (!lines[i].ending.empty()) return lines[i].ending;
  }
  return "\n";
}

struct Insertion {
  std::size_t offset = 0;
  std::string text;
};

}  // namespace

Result<AnnotateResult> annotate(std::string_view text) {
  const std::vector<SourceLine> lines = lua::split_lines(text);

  // The region the scanner reads: with markers, the lines between them.
  const std::size_t start = text.find(parser::TUNER_START_MARKER);
  const std::size_t end = text.find(parser::TUNER_END_MARKER);
  const bool has_markers = start != std::string_view::npos || end != std::string_view::npos;
  if (start == std::string_view::npos && end != std::string_view::npos) {
    return fail(DialsmithError::config("The file has a tuner end marker but no start marker"));
  }
  if (start != std::string_view::npos && end == std::string_view::npos) {
    return fail(DialsmithError::config("The file has a tuner start marker but no end marker"));
  }
  if (has_markers && start >= end) return fail(DialsmithError::config("Invalid tuner marker positions"));
  auto line_of = [&](std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
  };
  const std::size_t first_inside = has_markers ? line_of(start) + 1 : 1;
  const std::size_t last_inside = has_markers ? line_of(end) - 1 : lines.size();
  auto inside = [&](const SourceLine& line) { return line.number >= first_inside && line.number <= last_inside; };

  const Scan scan = find_assignments(lines);
  const std::set<std::size_t> decorated = decorated_lines(lines);

  AnnotateResult result;
  std::vector<Candidate> candidates;
  auto skip = [&](const Assignment& a, SkipReason reason) {
    result.skipped.push_back(Skipped{.key = a.key, .line = a.line->number, .reason = reason});
  };
  for (const Assignment& a : scan.assignments) {
    const KnownSetting* setting = settings::find_setting(a.setting);
    if (!inside(*a.line)) {
      if (setting) skip(a, SkipReason::OutsideRegion);
      continue;
    }
    if (decorated.contains(a.line->number)) {
      skip(a, SkipReason::Decorated);
    } else if (!setting) {
      skip(a, SkipReason::Unknown);
    } else if (setting->control == Control::Boolean) {
      skip(a, SkipReason::Boolean);
    } else if (setting->control == Control::None) {
      skip(a, SkipReason::NoControl);
    } else if (!a.paired) {
      skip(a, SkipReason::NotPaired);
    } else if (a.continues) {
      skip(a, SkipReason::MultiLine);
    } else if (auto literal = lua::read_literal(a.value); !literal) {
      skip(a, SkipReason::Expression);
    } else if (literal->kind == lua::LiteralKind::Boolean) {
      skip(a, SkipReason::Boolean);
    } else if (auto decorator = detail::decorator_for(*setting, *literal); !decorator) {
      skip(a, decorator.error());
    } else {
      candidates.push_back(Candidate{.assignment = &a, .setting = setting, .decorator = std::move(*decorator)});
    }
  }

  // The scanner knows an entry by its key alone, so a key such as `left` in a
  // table style file may stand for one setting only. Existing decorated
  // entries keep theirs; then top-level settings come before nested ones.
  std::map<std::string, std::string, std::less<>> key_owner;
  for (const Assignment& a : scan.assignments) {
    if (inside(*a.line) && decorated.contains(a.line->number) && a.paired) key_owner.emplace(a.key, a.setting);
  }
  for (std::size_t number : decorated) {
    if (number < first_inside || number > last_inside) continue;
    const std::string_view t = text::trim(lines[number - 1].content);
    const std::size_t equal = t.find(kAssignment);
    if (equal != std::string_view::npos) key_owner.emplace(std::string(text::trim(t.substr(0, equal))), "");
  }
  std::vector<const Candidate*> by_priority;
  for (const Candidate& c : candidates) by_priority.push_back(&c);
  std::ranges::stable_sort(by_priority, {}, [](const Candidate* c) { return c->assignment->depth; });
  std::set<const Candidate*> shared;
  for (const Candidate* c : by_priority) {
    auto [owner, added] = key_owner.emplace(c->assignment->key, c->assignment->setting);
    if (!added && owner->second != c->assignment->setting) shared.insert(c);
  }

  std::vector<Insertion> insertions;
  const Candidate* first = nullptr;
  const Candidate* last = nullptr;
  for (const Candidate& c : candidates) {
    if (shared.contains(&c)) {
      skip(*c.assignment, SkipReason::SharedKey);
      continue;
    }
    const SourceLine& line = *c.assignment->line;
    if (!first) first = &c;
    last = &c;
    if (!has_markers && first == &c) {
      insertions.push_back({line.begin, std::string(indentation(line.content)) +
                                            std::string(parser::TUNER_START_MARKER) +
                                            std::string(ending_for(lines, line))});
    }
    insertions.push_back(
        {line.begin, std::string(indentation(line.content)) + c.decorator + std::string(ending_for(lines, line))});
    result.annotated.push_back(Annotated{.key = c.assignment->key,
                                         .setting = c.assignment->setting,
                                         .line = line.number,
                                         .control = c.setting->control,
                                         .decorator = c.decorator});
  }
  if (!has_markers && last) {
    const SourceLine& line = *last->assignment->line;
    const std::string marker = std::string(indentation(line.content)) + std::string(parser::TUNER_END_MARKER);
    if (line.ending.empty()) {
      // The last line has no line end: the marker follows it after the file's
      // line end, and the new last line (the marker) has none.
      insertions.push_back({text.size(), std::string(ending_for(lines, line)) + marker});
    } else {
      insertions.push_back({line.begin + line.content.size() + line.ending.size(), marker + std::string(line.ending)});
    }
    result.markers_added = true;
  }
  std::ranges::sort(result.skipped, {}, &Skipped::line);

  // Insertions are in ascending offsets, those at one offset in order.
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
  }
  return {};
}

}  // namespace dialsmith_core::annotate
