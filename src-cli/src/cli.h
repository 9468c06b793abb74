// The command line of `dialsmith`: the records the commands receive and the
// CLI11 definition that fills them.
//
// `parse_command_line` either yields a `Cli` or says how the process ends
// right away: help and version texts on standard output with status 0, usage
// errors (and the help text when no argument is given) on standard error with
// status 2.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dialsmith::cli {

inline constexpr const char* PROGRAM_NAME = "dialsmith";
inline constexpr const char* ABOUT = "A beautiful GUI generator for WezTerm configuration files";
inline constexpr const char* VERSION = "0.1.0";
inline constexpr std::uint16_t DEFAULT_PORT = 5173;

struct ParseArgs {
  std::filesystem::path file;
  std::string format = "table";
  bool layout = false;
};

struct GuiArgs {
  std::optional<std::filesystem::path> file;
  std::uint16_t port = DEFAULT_PORT;
};

struct ValidateArgs {
  std::filesystem::path file;
  bool all = false;
  bool strict = false;  // status 1 when anything was found
};

struct WidgetsArgs {};

struct DocsArgs {
  std::optional<std::string> widget_type;
  std::string format = "markdown";
};

struct DebugArgs {
  std::filesystem::path file;
  bool tokens = false;
  bool ast = false;
  bool widgets = false;
};

inline constexpr const char* DEFAULT_SERVE_HOST = "127.0.0.1";

struct SetArgs {
  std::filesystem::path file;
  std::vector<std::string> pairs;  // KEY=VALUE, as given
  bool dry_run = false;
  std::string format = "text";  // text or json
};

struct InspectArgs {
  std::filesystem::path file;
};

struct ServeArgs {
  std::filesystem::path file;
  std::uint16_t port = DEFAULT_PORT;
  std::string host = DEFAULT_SERVE_HOST;
  bool open = false;
};

struct AnnotateArgs {
  std::filesystem::path file;
  bool write = false;
  std::string format = "text";  // text or json
};

using Commands = std::variant<ParseArgs, GuiArgs, ValidateArgs, WidgetsArgs, DocsArgs, DebugArgs, SetArgs,
                              InspectArgs, ServeArgs, AnnotateArgs>;

struct Cli {
  Commands command;
  bool debug = false;
  bool verbose = false;
};

// The parser ended the process instead of yielding a Cli.
struct EarlyExit {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

std::expected<Cli, EarlyExit> parse_command_line(int argc, const char* const* argv);

// The log level word of the global flags: "debug" wins over "info" (verbose);
// otherwise "warn".
const char* log_level_word(const Cli& cli);

}  // namespace dialsmith::cli
