// The colour schemes a user defines, for the check of `color_scheme`: the
// keys of the configuration's `color_schemes` tables and the TOML scheme
// files of `colors/` and of the literal `color_scheme_dirs`.
//
// Contract:
//   - What the text defines is read without running it: table constructors
//     written for `color_schemes` (keys `["Name"] =` and `Name =`), and
//     `NAME.color_schemes["Name"] =` / `.color_schemes.Name =` lines. A
//     definition that cannot be read so (a table made elsewhere, a computed
//     key, a directory that is an expression) makes the result incomplete:
//     then no scheme name may be judged unknown.
//   - Scheme files are the regular files `*.toml` directly in a directory;
//     a symbolic link counts only when it resolves inside that directory.
//     Unreadable, oversized or missing files and directories are skipped.
//   - Each scheme's palette is read the same way: the literal strings of its
//     table (background, foreground, cursor_bg, selection_bg, and ansi and
//     brights as lists of eight) or of a file's [colors] table. What is not
//     a literal, not a colour `palette_color` reads, or a list of another
//     length is left out; a scheme with nothing read, or whose table or file
//     cannot be followed to its end, has no palette. Never an error.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/model/setting_paths.h"
#include "dialsmith_core/widgets/kinds/color_scheme.h"

namespace dialsmith_core::model::detail {

using SchemePalette = widgets::implementations::color_scheme::SchemePalette;

struct UserSchemes {
  std::vector<std::string> names;
  std::vector<std::optional<SchemePalette>> palettes;  // one a name, in the same order
  std::vector<std::string> dirs;  // the strings of a literal color_scheme_dirs, as written
  bool complete = true;

  void add(std::string name, std::optional<SchemePalette> palette) {
    names.push_back(std::move(name));
    palettes.push_back(std::move(palette));
  }
};

// A colour text as a page paints it the way WezTerm shows it: "#rrggbb" as
// written; "#rgb", "#rrrgggbbb", "#rrrrggggbbbb" and "rgb:R/G/B" (1 to 4 hex
// digits a field) as "#rrggbb" in X11's meaning; nullopt for other texts.
std::optional<std::string> palette_color(std::string_view text);

// The palette of a TOML scheme file's [colors] table.
std::optional<SchemePalette> toml_scheme_palette(std::string_view toml);

// The schemes and scheme directories `text` defines; `assignments` are its
// setting assignments.
UserSchemes schemes_in_text(std::string_view text, std::span<const SettingAssignment> assignments);

// The name a TOML scheme file gives itself (`name` under `[metadata]`).
std::optional<std::string> toml_scheme_name(std::string_view toml);

// The names of the scheme files in `dir`: each file's own name, else its
// name without ".toml". Appended to `names`.
void add_scheme_file_names(const std::filesystem::path& dir, std::vector<std::string>& names);

// The same schemes, each with its palette, added to `schemes`.
void add_scheme_files(const std::filesystem::path& dir, UserSchemes& schemes);

// Every scheme the user defines: those of the text, then, when `config_dir`
// is given, the files of its `colors/` and of each literal scheme directory
// (relative ones from `config_dir`). A directory under `~` makes the result
// incomplete: WezTerm may read the home directory differently.
UserSchemes user_schemes(std::string_view text, std::span<const SettingAssignment> assignments,
                         const std::filesystem::path& config_dir);

}  // namespace dialsmith_core::model::detail
