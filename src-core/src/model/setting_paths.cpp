// Setting paths of a configuration's assignments (contract in setting_paths.h).
// One pass over the lines with the Lua tracker: a brace that opens a table of
// the configuration carries that table's path, so a key written inside it
// gets the path of the table and its own name.
#include "dialsmith_core/model/setting_paths.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "dialsmith_core/lua/source_lines.h"
#include "dialsmith_core/text/unicode.h"

namespace dialsmith_core::model {
namespace {

constexpr std::string_view kAssignment = " = ";

bool is_identifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::ranges::all_of(s, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A dotted name whose every part is an identifier: `config.colors.tab_bar`.
bool is_dotted_name(std::string_view s) {
  while (true) {
    const std::size_t dot = s.find('.');
    if (!is_identifier(s.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

// "local NAME" or "NAME" -> NAME.
std::string_view assigned_name(std::string_view key) {
  if (key.starts_with("local ")) key = text::trim(key.substr(6));
  return key;
}

// The names of `return NAME` statements: the tables a configuration returns.
std::set<std::string, std::less<>> returned_names(std::string_view source) {
  std::set<std::string, std::less<>> names;
  lua::SourceLines lines(source);
  while (const std::optional<lua::SourceLine> line = lines.next()) {
    std::string_view t = text::trim(line->content);
    if (!t.starts_with("return ")) continue;
    t = text::trim(t.substr(7));
    if (t.ends_with(';')) t = text::trim(t.substr(0, t.size() - 1));
    if (is_identifier(t)) names.emplace(t);
  }
  return names;
}

// Splits a line that is not written "key = value" at its first lone "=".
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

// The keys of tables opened one inside the other on one line, after the
// first: `{ tab_bar = { active_tab = {` -> tab_bar, active_tab. `rest` is
// the value after its first brace. Empty when the line holds anything else.
std::vector<std::string_view> chained_tables(std::string_view rest) {
  std::vector<std::string_view> keys;
  rest = text::trim(rest);
  while (!rest.empty() && !rest.starts_with("--")) {
    const std::size_t equal = rest.find('=');
    if (equal == std::string_view::npos) return {};
    const std::string_view key = text::trim(rest.substr(0, equal));
    const std::string_view value = text::trim(rest.substr(equal + 1));
    if (!is_identifier(key) || !value.starts_with('{')) return {};
    keys.push_back(key);
    rest = text::trim(value.substr(1));
  }
  return keys;
}

std::string join(std::string_view table, std::string_view key) {
  if (table.empty()) return std::string(key);
  std::string path(table);
  path += '.';
  path += key;
  return path;
}

}  // namespace

void for_each_setting_assignment(std::string_view text,
                                 const std::function<void(const SettingAssignment&)>& on_assignment) {
  const std::set<std::string, std::less<>> returned = returned_names(text);
  std::set<std::string, std::less<>> builders = returned;
  builders.emplace("config");

  SettingAssignment found;  // reused: its texts keep their storage from line to line
  lua::LuaTracker tracker;
  lua::SourceLines lines(text);
  while (const std::optional<lua::SourceLine> next = lines.next()) {
    const lua::SourceLine& line = *next;
    const bool in_text = tracker.in_text();
    std::optional<std::string> table;  // the path of the innermost open table, when it is the configuration's
    const bool top_level = !in_text && tracker.open().empty();
    if (!in_text && !top_level && tracker.open().back().bracket == '{') table = tracker.open().back().settings_path;
    const lua::LuaTracker::LineEnd end = tracker.feed(line.content);
    if (in_text || (!top_level && !table)) continue;

    const std::string_view t = text::trim(line.content);
    // Tables opened on this line and left open: one, or a chain of keyed
    // tables one inside the other (`colors = { tab_bar = {`).
    const bool opens_table = end.opened >= 1 && tracker.open().back().bracket == '{';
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
      if (top_level && end.opened == 1 && opens_table && t.starts_with("return") && text::trim(t.substr(6)).starts_with('{')) {
        tracker.mark_settings_table("");
      }
      continue;
    }

    found.path.clear();
    found.table.clear();
    if (top_level) {
      if (paired && value.find("config_builder(") != std::string_view::npos && is_identifier(assigned_name(key))) {
        builders.emplace(assigned_name(key));
        continue;
      }
      if (paired && end.opened == 1 && opens_table && value.starts_with('{') && returned.contains(assigned_name(key))) {
        tracker.mark_settings_table("");
        continue;
      }
      const std::size_t dot = key.find('.');
      if (dot == std::string_view::npos || !builders.contains(key.substr(0, dot)) || !is_dotted_name(key)) continue;
      found.path.assign(key.substr(dot + 1));
      if (const std::size_t last_dot = found.path.rfind('.'); last_dot != std::string::npos) {
        found.table.assign(found.path, 0, last_dot);
      }
    } else {
      if (!is_identifier(key)) continue;
      found.table.assign(*table);
      found.path.assign(join(*table, key));
    }
    bool constructs_table = paired && opens_table && value.starts_with('{');
    if (constructs_table) {
      const std::vector<std::string_view> chain = chained_tables(value.substr(1));
      if (chain.size() + 1 == end.opened) {
        std::string path = found.path;
        tracker.mark_settings_table(chain.size(), path);
        for (std::size_t i = 0; i < chain.size(); ++i) {
          path = join(path, chain[i]);
          tracker.mark_settings_table(chain.size() - 1 - i, path);
        }
      } else {
        constructs_table = false;
      }
    }
    found.line = line.number;
    found.line_begin = line.begin;
    found.content = line.content;
    found.ending = line.ending;
    found.key.assign(key);
    found.value = value;
    found.paired = paired;
    found.continues = end.continues;
    found.opens_table = constructs_table;
    found.depth = static_cast<std::size_t>(std::ranges::count(found.path, '.'));
    on_assignment(found);
  }
}

std::vector<SettingAssignment> find_setting_assignments(std::string_view text) {
  std::vector<SettingAssignment> found;
  for_each_setting_assignment(text, [&](const SettingAssignment& assignment) { found.push_back(assignment); });
  return found;
}

}  // namespace dialsmith_core::model
