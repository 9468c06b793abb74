// The setting path of every assignment of a configuration text: the full
// dotted WezTerm name each one sets, whatever the style it is written in.
//
// Contract:
//   - The configuration is the table a builder makes
//     (`local config = wezterm.config_builder()`, and any `NAME` the file
//     returns) or the table constructor the file returns (`return {`, or
//     `local NAME = {` for a returned NAME). `config.font_size = 13` and
//     `font_size = 13,` inside `return {` both set `font_size`.
//   - A key whose value opens a table constructor (`colors = {`,
//     `config.colors.tab_bar = {`) makes that table part of the
//     configuration: `bg_color` inside `colors = { tab_bar = { active_tab = {`
//     sets `colors.tab_bar.active_tab.bg_color`. Positional tables
//     (`keys = { { key = "a" } }`), arguments of calls and tables that are not
//     the configuration (`local presets = { focus = {...} }`) hold no
//     settings.
//   - Lines are read as the Lua tracker of source_lines.h reads them: strings
//     and comments are skipped, blocks (`if`, `function`) are not told apart.
//   - Only the first assignment of a line counts; assignments come in line
//     order, views into the text given.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dialsmith_core::model {

struct SettingAssignment {
  std::size_t line = 0;         // 1-based
  std::size_t line_begin = 0;   // offset of the line's content in the text
  std::string_view content;     // the whole line, without its line end
  std::string_view ending;      // the line end ("\n", "\r\n", or empty)
  std::string key;              // as written and trimmed ("config.font_size", "font_size")
  std::string path;             // "font_size", "colors.tab_bar.active_tab.bg_color"
  std::string table;            // the path of the table it sits in ("" at the top of the configuration)
  std::string_view value;       // the value text, trimmed
  bool paired = true;           // written "key = value" (blanks around the "=")
  bool continues = false;       // the value runs on below its line
  bool opens_table = false;     // the value is a table constructor that the line leaves open
  std::size_t depth = 0;        // the dots of the path: 0 for a top-level setting
};

// Every assignment of a setting in `text`, in line order.
std::vector<SettingAssignment> find_setting_assignments(std::string_view text);

// The same assignments one at a time, for a caller that keeps few of them:
// the record is valid during the call only (its storage is reused).
void for_each_setting_assignment(std::string_view text,
                                 const std::function<void(const SettingAssignment&)>& on_assignment);

}  // namespace dialsmith_core::model
