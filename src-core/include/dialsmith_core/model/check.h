// A whole configuration checked against WezTerm's own rules: what WezTerm
// would refuse, or ignore, when it next loads the file.
//
// Contract:
//   - A text that does not compile as Lua 5.4 gives that one error and
//     nothing else: WezTerm loads none of it.
//   - Otherwise every assignment find_setting_assignments() gives a path is
//     judged, in line order, by what the settings reference says of that
//     path: unknown and removed names (at the top level, and inside tables
//     whose keys the reference describes), and, when the value is one
//     literal (lua::editable_literal), its type, enum value or flags, whole
//     number, hard limits, size unit and colour text. Free-form tables
//     (key bindings, launch menus, ...), expressions, calls and anything the
//     walker gives no path (local tables, code inside functions) are not
//     judged.
//   - `color_scheme` names are judged against the built-in schemes and the
//     user's own (user_schemes.h); the file system is read only when
//     `config_dir` is given, and then only the scheme directories.
//   - Severity follows WezTerm: Error where it refuses the configuration
//     (shows its error window), Warning where it logs and goes on.
//   - Time is linear in the size of the text; nothing throws beyond
//     std::bad_alloc.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialsmith_core::model {

enum class Severity { Error, Warning };

struct Finding {
  std::size_t line = 0;   // 1-based; 0 when the finding has no line
  std::string setting;    // the setting path; empty for the whole file
  Severity severity = Severity::Error;
  std::string rule;       // "does_not_compile", "unknown_setting", ...
  std::string message;    // one sentence for the user, values quoted as written
  bool operator==(const Finding&) const = default;
};

struct CheckOptions {
  // The directory of the configuration file: its `colors/` and relative
  // `color_scheme_dirs` are read for the user's schemes. Empty: no file is read.
  std::filesystem::path config_dir;
};

std::vector<Finding> check_config(std::string_view text, const CheckOptions& options);

// What WezTerm refuses in one literal (its Lua text) given for the setting
// at `path`, by the value rules above: the message, or nullopt when WezTerm
// takes it, the reference does not describe the path, or the text is not
// one literal.
std::optional<std::string> refused_value(std::string_view path, std::string_view literal_text);

// "error" or "warning".
std::string_view severity_word(Severity severity);

}  // namespace dialsmith_core::model
