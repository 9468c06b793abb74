// The configuration model: the one view of a configuration text that
// `inspect`, `set` and the server ask, built from one scan of the tuner
// region and one walk of the file's setting paths.
//
// Contract:
//   - Every decorated assignment whose decorator parses belongs to one
//     setting. Its setting path comes from setting_paths.h; assignments with
//     one path are one setting, and the last of them is the one Lua keeps
//     (its site is the setting's site; `occurrences` counts them all).
//     Assignments with different paths are different settings even when
//     their written keys are equal. An assignment the configuration does not
//     own (a local data table, a line the walk gives no path) has no path and
//     is grouped by its written key, as the described commands group entries.
//   - Ids are unique per setting: a setting keeps the id its written key
//     gives (`config.font_size` -> `widget-font-size`) unless another setting
//     would get the same id; then each of them takes the id of its path
//     written builder-style (`widget-colors-tab-bar-active-tab-bg-color`).
//   - `find` names a setting by id, by setting path or by written key, in
//     that order. A written key that several settings share is ambiguous: the
//     error lists their paths.
//   - The model holds views into the text it was built from: the text must
//     outlive it and stay unchanged.
//   - A text that does not scan (markers) gives a model with `error()` set
//     and no settings.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/base/error.h"
#include "dialsmith_core/lua/literal.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/kinds/color_scheme.h"
#include "dialsmith_core/widgets/registry.h"

namespace dialsmith_core::model {

struct Setting {
  std::string id;
  std::optional<std::string> path;  // none: not a setting of the configuration
  parser::DecoratorSite site;       // the last assignment's, the one Lua keeps
  std::size_t occurrences = 0;      // decorated assignments of this setting
};

// A decorator that gave no setting, as views into the text.
struct SiteProblem {
  parser::ScanProblem::Kind kind;
  std::size_t line = 0;
  std::string_view decorator;
};

// The literal an edit of a setting replaces, with what it holds: the value's
// own literal, or, for a font widget, the family literal inside its font call
// (`wezterm.font("X", { weight = "Bold" })`).
struct EditableValue {
  std::size_t offset = 0;  // of the literal in the text
  lua::Literal literal;    // its length is the bytes replaced
  std::optional<std::string> weight;  // a font call's literal weight, when it writes one
  std::optional<bool> italic;         // a font call's literal italic, when it writes one
};

// The directory WezTerm reads a configuration file's colour scheme files
// from (colors/*.toml): the file's own, "." for a bare file name.
std::filesystem::path config_directory(const std::filesystem::path& config_file);

class ConfigModel {
 public:
  // `config_dir`: the configuration's directory, where WezTerm finds the
  // user's colour scheme files; empty: only the text's own schemes count.
  static ConfigModel build(std::string_view text, std::filesystem::path config_dir = {});

  std::string_view text() const { return text_; }
  // The scan error's text when the text does not scan.
  const std::optional<std::string>& error() const { return error_; }
  // Settings in the order they first appear in the file.
  std::span<const Setting> settings() const { return settings_; }
  // Decorators that gave no setting, in line order (failed decorators among them).
  std::span<const SiteProblem> problems() const { return problems_; }

  // The setting `name` names: its id, else its setting path, else the key
  // as written. nullptr when it names none; an error when the written key
  // is that of several settings (equal bare keys in different tables): the
  // message lists their paths.
  Result<const Setting*> find(std::string_view name) const;

  // The entry of a setting's site.
  Result<parser::ConfigEntry> entry(const Setting& setting) const;
  // The setting's widget, made from the value its site holds, with the setting's id.
  Result<widgets::registry::WidgetBox> widget(const Setting& setting) const;

  // For a setting whose widget() fails because the decorator refuses the
  // value the file holds (a number out of range, a word not among the
  // options): the value as read, its refusal, and a widget made with a
  // value the decorator accepts (the number brought into range, else the
  // first option), so a tool can offer the control that writes a valid one.
  // Fails when the value cannot be read, or no value the decorator names is
  // accepted either.
  struct StandIn {
    widgets::traits::WidgetValue file_value;
    std::string refusal;
    widgets::registry::WidgetBox widget;
  };
  Result<StandIn> stand_in(const Setting& setting) const;

  // Gives a widget what the file tells of it beyond its own line: a colour
  // scheme widget learns the schemes the file defines (`color_schemes = {`),
  // so their names are accepted as WezTerm accepts them, with the palettes
  // read from their literal colours.
  void prepare(widgets::traits::Widget& widget) const;

  // What an edit of an entry replaces, or why it cannot be edited (the text
  // of lua::editable_literal or lua::editable_font_call).
  std::expected<EditableValue, std::string> editable_value(const parser::ConfigEntry& entry) const;

 private:
  std::string_view text_;
  std::filesystem::path config_dir_;
  std::optional<std::string> error_;
  std::vector<Setting> settings_;
  std::vector<SiteProblem> problems_;
  // Read when a scheme widget asks.
  mutable std::optional<std::vector<widgets::implementations::color_scheme::UserScheme>> user_schemes_;
};

}  // namespace dialsmith_core::model
